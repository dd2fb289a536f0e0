#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack -G DEB), unpacks it into
# a clean folder tree with dpkg -x and checks what it holds: the program, the
# menu entry, the MIME type of catalogues, the icon, nothing outside /usr, the
# libraries it declares, and a program that runs from the unpacked tree.
#   scripts/check_package.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check_package.sh BUILD_DIR}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(ls "$work"/out/korvane_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"

for file in usr/bin/korvane usr/share/applications/korvane.desktop \
    usr/share/mime/packages/korvane-catalogue.xml \
    usr/share/icons/hicolor/scalable/apps/korvane.svg; do
    [ -f "$work/root/$file" ] || fail "missing /$file"
done
[ -x "$work/root/usr/bin/korvane" ] || fail "/usr/bin/korvane is not executable"
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6network6 libsqlite3-0 libsodium23 libxlsxwriter4 libpq5 libicu72 \
    qt6-qpa-plugins libqt6svg6; do
    grep -q "$library" <<<"$depends" || fail "Depends does not name $library"
done
[ "$(dpkg-deb -f "$deb" Package)" = korvane ] || fail "the package is not named korvane"
[ "$(dpkg-deb -f "$deb" Version)" = 1.8 ] || fail "the version is not 1.8"

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$work/root/usr/share/applications/korvane.desktop" 2>&1) ||
        fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate says: $out"
fi
if command -v update-mime-database >/dev/null; then
    out=$(XDG_DATA_HOME="$work/root/usr/share" update-mime-database \
        "$work/root/usr/share/mime" 2>&1) || fail "update-mime-database: $out"
    [ -z "$out" ] || fail "update-mime-database says: $out"
    grep -q 'application/x-korvane-catalogue:\*\.db3' "$work/root/usr/share/mime/globs2" ||
        fail "*.db3 is not the catalogue type"
fi
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/korvane" --version) ||
    fail "the unpacked program does not run"
[ "$version" = "Korvane 1.8" ] || fail "the unpacked program says '$version'"

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the package"
    exit 1
fi
echo "package holds what it should"
