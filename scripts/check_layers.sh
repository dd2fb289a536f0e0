#!/usr/bin/env bash
# Fails when a source file includes a header of a floor above its own (or of a
# subsystem that comes later in the order below). Includes go down only.
#
# Floors, from the bottom:
#   heap                     freed memory wiped (nothing above it, nothing in it)
#   util                     text helpers, libraries loaded when first needed
#   csv                      the line and field grammar of imported text files
#                            (beside the seams; the base and everything above use it)
#   ui, db/engine            the seams over Qt and SQLite
#   base                     context, settings file, dates, numbers, paths, clock,
#                            SQL error log, layout scaling
#   db                       schema, default rows, code-table queries, settings row
#   protection/sodium        the seam over libsodium (under protection alone)
#   protection < mainform < attachments < catalogue < the other subsystems
#   sync/pg                  the seam over libpq (under sync alone; uses util)
#   shell                    start-up, form registry, the program reset
#   cli                      the command line, the shell's second face
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A allowed=(
    [heap]="heap"
    [util]="util"
    [csv]="csv util"
    [ui]="ui util"
    [db/engine]="db/engine util"
    [base]="base ui db/engine util csv"
    [db]="db db/engine base util csv"
    [protection/sodium]="protection/sodium"
    [protection]="protection protection/sodium db db/engine base ui util csv"
    [mainform]="mainform base ui util csv"
    [attachments]="attachments mainform protection db db/engine base ui util csv"
    [catalogue]="catalogue attachments mainform protection db db/engine base ui util csv"
    [preferences]="preferences sync/pg catalogue attachments mainform protection db db/engine base ui util csv"
    [entry]="entry catalogue attachments mainform protection db db/engine base ui util csv"
    [sync/pg]="sync/pg util"
    [sync]="sync sync/pg preferences catalogue mainform protection db db/engine base ui util csv"
    [about]="about catalogue mainform protection db db/engine base ui util csv"
    [shell]="shell about sync entry preferences catalogue attachments mainform protection db db/engine base ui util csv"
    [cli]="cli shell about sync entry preferences catalogue attachments mainform protection db db/engine base ui util csv"
    [.]="shell cli ui"
)

# The folder of an included header: "db/engine/sl.h" -> "db/engine".
header_folder() {
    local dir
    dir=$(dirname "$1")
    echo "$dir"
}

failures=0
while IFS= read -r file; do
    folder=$(dirname "$file")
    folder=${folder#./}
    [ -z "$folder" ] && folder=.
    if [ -z "${allowed[$folder]+x}" ]; then
        echo "$file: the folder '$folder' has no place in the floors of scripts/check_layers.sh"
        failures=$((failures + 1))
        continue
    fi
    while IFS= read -r header; do
        target=$(header_folder "$header")
        ok=0
        for permitted in ${allowed[$folder]}; do
            [ "$target" = "$permitted" ] && ok=1 && break
        done
        if [ $ok -eq 0 ]; then
            echo "$file: includes \"$header\", a floor above '$folder'"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort)

if [ $failures -gt 0 ]; then
    echo "check_layers: $failures include(s) against the direction of the floors" >&2
    exit 1
fi
echo "check_layers: every include goes down"
