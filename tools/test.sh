#!/usr/bin/env bash
# The test command: sets up the host, builds everything twice, as released
# (build/) and as the hardened check build (build-hardened/, see
# cmake/checks.cmake), and runs every test of each under Wine on one virtual
# display, each suite in a pristine private prefix of its own build folder.
# Then the code-page suites: the end-to-end, MarkupView, label composition
# and StickCheck tests, and those of the tool table, the launch, the window
# and the buttons, once more on the release build, under the ANSI code pages
# of other machines (1252, 950, 932 and UTF-8 65001).
# Exits non-zero when any test of any suite fails.
# Usage: tools/test.sh [--only=release|hardened|codepage] [ctest arguments]
#        (BUILD_DIR overrides the release folder; the hardened one is BUILD_DIR-hardened)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${BUILD_DIR:-$root/build}
declare -A folder=([release]=$base [hardened]=$base-hardened)
declare -A type=([release]=Release [hardened]=Hardened)
suites=(release hardened)
# Code-page suites, on the release build in a prefix of their own each:
# name, LANG (Wine takes the ANSI code page from the locale), and for 65001
# the manifest step (the programs' manifests ask for UTF-8, as Windows 10 and
# Wine honour it; LANG gives the rest of the locale).
codepage_suites=(
    "cp1252 en_US.UTF-8"
    "cp950 zh_TW.UTF-8"
    "cp932 ja_JP.UTF-8"
    "cp65001 en_US.UTF-8 utf8-manifest"
)
codepage_tests='^(e2e|markup|stick_check|launch|launcher|launcher_window|button|demo)$'
run_codepage=yes
if [[ ${1:-} == --only=* ]]; then
    suites=("${1#--only=}")
    shift
    run_codepage=no
    if [ "${suites[0]}" = codepage ]; then
        suites=(release)
        run_codepage=only
    elif [ -z "${folder[${suites[0]}]:-}" ]; then
        echo "test: --only takes release, hardened or codepage" >&2
        exit 2
    fi
fi
source "$root/tools/codepage-manifest.sh"
velmora_restore_programs "$base"  # left rewritten by a run that was stopped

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
[ "$run_codepage" = only ] && suites=()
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

if [ "$run_codepage" != no ]; then
    trap 'velmora_restore_programs "$base"; velmora_stop_display' EXIT
    for variant in "${codepage_suites[@]}"; do
        read -r name lang step <<<"$variant"
        echo "$DISPLAY" | tr -d : >"$base/display"
        export VELMORA_LANG=$lang VELMORA_WINEPREFIX=$base/wineprefix-$name VELMORA_EXPECT_ACP=${name#cp}
        source "$root/tools/wine-env.sh" "$base"
        "$root/tools/make-prefix.sh" "$base"
        [ "${step:-}" = utf8-manifest ] && velmora_utf8_programs "$base"
        echo "== code page ${name#cp} suite ($base, LANG=$lang${step:+, $step})"
        ctest --test-dir "$base" --output-on-failure -R "$codepage_tests" "$@" || failed+=("$name")
        wineserver -k 2>/dev/null || true
        velmora_restore_programs "$base"
        unset VELMORA_LANG VELMORA_WINEPREFIX VELMORA_EXPECT_ACP
    done
    for variant in "${codepage_suites[@]}"; do
        read -r name _ <<<"$variant"
        suites+=("$name")
    done
fi

for suite in "${suites[@]}"; do
    if [[ " ${failed[*]} " == *" $suite "* ]]; then
        echo "$suite suite: FAILED"
    else
        echo "$suite suite: passed"
    fi
done
[ ${#failed[@]} -eq 0 ]
