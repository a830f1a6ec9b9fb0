#!/usr/bin/env bash
# The test command: sets up the host, builds everything twice, as released
# (build/) and as the hardened check build (build-hardened/, see
# cmake/checks.cmake), and runs every test of each under Wine on one virtual
# display, each suite in a pristine private prefix of its own build folder.
# Exits non-zero when any test of either suite fails.
# Usage: tools/test.sh [--only=release|hardened] [ctest arguments]
#        (BUILD_DIR overrides the release folder; the hardened one is BUILD_DIR-hardened)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${BUILD_DIR:-$root/build}
declare -A folder=([release]=$base [hardened]=$base-hardened)
declare -A type=([release]=Release [hardened]=Hardened)
suites=(release hardened)
if [[ ${1:-} == --only=* ]]; then
    suites=("${1#--only=}")
    shift
    if [ -z "${folder[${suites[0]}]:-}" ]; then
        echo "test: --only takes release or hardened" >&2
        exit 2
    fi
fi

build=${folder[${suites[0]}]}
build_type=${type[${suites[0]}]}
source "$root/tools/build.sh"
for suite in "${suites[@]}"; do
    velmora_configure "${folder[$suite]}" "${type[$suite]}"
    velmora_build_in "${folder[$suite]}"
done

source "$root/tools/with-display.sh"
trap velmora_stop_display EXIT
velmora_start_display "$build"
# One template prefix for both suites; each gets its own copy.
export VELMORA_PREFIX_TEMPLATE="$base/wineprefix-template"

failed=()
for suite in "${suites[@]}"; do
    dir=${folder[$suite]}
    echo "$DISPLAY" | tr -d : >"$dir/display"
    source "$root/tools/wine-env.sh" "$dir"
    "$root/tools/make-prefix.sh" "$dir"
    echo "== $suite suite ($dir)"
    ctest --test-dir "$dir" --output-on-failure "$@" || failed+=("$suite")
    # Ends whatever the suite left running in its prefix.
    wineserver -k 2>/dev/null || true
done

for suite in "${suites[@]}"; do
    if [[ " ${failed[*]} " == *" $suite "* ]]; then
        echo "$suite suite: FAILED"
    else
        echo "$suite suite: passed"
    fi
done
[ ${#failed[@]} -eq 0 ]
