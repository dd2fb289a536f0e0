#!/usr/bin/env bash
# Installs what is missing, builds, and then runs Korvane ("run"), its tests ("test")
# or the tests in an AddressSanitizer/UndefinedBehaviorSanitizer build ("sanitize");
# "fuzz [seconds]" runs every fuzz target for that long each (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins
          libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
          adwaita-icon-theme xdg-utils xvfb xauth clang-format sqlite3
          clang libclang-rt-14-dev python3 ccache
          libsodium-dev libpq-dev libicu-dev postgresql desktop-file-utils shared-mime-info
          libxlsxwriter-dev python3-openpyxl poppler-utils gdb libx11-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

build() {  # build <dir> [cmake options...]
    local dir=$1
    shift
    # ccache keeps compiled objects across build folders and clones: a rebuild
    # after a fresh clone or in a second work tree compiles only what changed.
    # The build folder's path is left out of the hash, so that a clone elsewhere
    # finds the objects too (debug information then names relative paths).
    export CCACHE_NOHASHDIR=true
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    CCACHE_BASEDIR="$PWD" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON "${launcher[@]}" "$@" >/dev/null
    CCACHE_BASEDIR="$PWD" cmake --build "$dir" -j "$(nproc)"
}

run_tests() {  # run_tests <dir>
    ctest --test-dir "$1" --output-on-failure -j "$(nproc)"
}

check_format() {
    local files
    files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench -name '*.cpp' -o -name '*.h')
    # shellcheck disable=SC2086
    clang-format --dry-run -Werror $files
}

case "${1:-}" in
run)
    install_missing
    build build
    exec ./build/src/korvane
    ;;
test)
    install_missing
    check_format
    bash scripts/check_layers.sh
    build build
    run_tests build
    ;;
sanitize)
    install_missing
    build build-sanitize -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-sanitize
    ;;
fuzz)
    install_missing
    seconds=${2:-10}
    CXX=clang++ build build-fuzz -DKORVANE_FUZZ=ON
    mkdir -p build-fuzz/artifacts
    for target in build-fuzz/fuzz/fuzz_*; do
        name=${target##*/fuzz_}
        # New inputs go to a scratch corpus; the seeds in the repository are only read.
        scratch=build-fuzz/corpus/$name
        mkdir -p "$scratch"
        seeds=()
        [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
        echo "fuzz_$name: ${seconds}s"
        "$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix=build-fuzz/artifacts/ "$scratch" "${seeds[@]}"
    done
    ;;
*)
    echo "usage: $0 run|test|sanitize|fuzz [seconds]" >&2
    exit 2
    ;;
esac
