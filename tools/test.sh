#!/usr/bin/env bash
# The test command: sets up the host, builds everything twice, as released
# (build/) and as the hardened check build (build-hardened/, see
# cmake/checks.cmake), and runs the suites below under Wine on one virtual
# display, each in a pristine private prefix of its build folder: the release
# build in a 32- and a 64-bit Windows, the hardened build, and the code-page
# suites, which run the tests of what a user sees (the end-to-end, MarkupView,
# label, StickCheck, tool table, launch, window and button tests) on the
# release build under the ANSI code pages of other machines (1252, 950, 932
# and UTF-8, 65001). Exits non-zero when any test of any suite fails.
# Usage: tools/test.sh [--only=SUITE[,SUITE...]] [ctest arguments]
#        (--only=codepage names the four code-page suites)
#        (BUILD_DIR overrides the release folder; the hardened one is BUILD_DIR-hardened)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
base=${BUILD_DIR:-$root/build}

# The suites, one a line:
#   suite NAME FOLDER BUILD-TYPE PREFIX [NAME=VALUE...] [-- CTEST-ARGUMENT...]
# PREFIX is win32, or win64: a 64-bit Windows where the 32-bit programs run
# under WoW64. NAME=VALUE settings are exported before tools/wine-env.sh and
# the prefix are made: VELMORA_LANG gives Wine the locale and so its ANSI code
# page, VELMORA_WINEPREFIX a prefix of the suite's own, VELMORA_EXPECT_ACP the
# code page the tests check they run under, and VELMORA_UTF8_MANIFEST=yes gives
# every program of the build a manifest asking for UTF-8 for the suite's run
# (tools/codepage-manifest.sh). Ctest arguments after -- narrow the suite. A
# variant of a suite is one more line; suites that share a folder share its build.
suite_names=()
declare -A suite_folder suite_type suite_arch suite_env suite_ctest
suite() {
    local name=$1
    suite_names+=("$name")
    suite_folder[$name]=$2
    suite_type[$name]=$3
    suite_arch[$name]=$4
    shift 4
    local env=() ctest=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do env+=("$1"); shift; done
    if [ $# -gt 0 ]; then shift; ctest=("$@"); fi
    suite_env[$name]=$(printf '%s\n' "${env[@]}")
    suite_ctest[$name]=$(printf '%s\n' "${ctest[@]}")
}
suite release   "$base"          Release  win32
suite release64 "$base"          Release  win64
suite hardened  "$base-hardened" Hardened win32
codepage_tests=(-R '^(e2e|markup|stick_check|launch|launcher|launcher_window|button|demo)$')
codepage() {  # NAME LOCALE CODE-PAGE [SETTING...]
    suite "$1" "$base" Release win32 VELMORA_LANG="$2" VELMORA_EXPECT_ACP="$3" \
          VELMORA_WINEPREFIX="$base/wineprefix-$1" "${@:4}" -- "${codepage_tests[@]}"
}
codepage cp1252  en_US.UTF-8 1252
codepage cp950   zh_TW.UTF-8 950
codepage cp932   ja_JP.UTF-8 932
codepage cp65001 en_US.UTF-8 65001 VELMORA_UTF8_MANIFEST=yes

suites=("${suite_names[@]}")
if [[ ${1:-} == --only=* ]]; then
    IFS=, read -ra suites <<<"${1#--only=}"
    shift
    # --only=codepage: the four code-page suites.
    for i in "${!suites[@]}"; do
        if [ "${suites[$i]}" = codepage ]; then suites[$i]="cp1252 cp950 cp932 cp65001"; fi
    done
    read -ra suites <<<"${suites[*]}"
    [ ${#suites[@]} -gt 0 ] || suites=("")
    for s in "${suites[@]}"; do
        if [ -z "$s" ] || [ -z "${suite_folder[$s]:-}" ]; then
            echo "test: --only takes suites of: ${suite_names[*]} (comma-separated), not \"$s\"" >&2
            exit 2
        fi
    done
fi

# Each folder once, with the build type of its suites.
folders=()
declare -A folder_type
for s in "${suites[@]}"; do
    dir=${suite_folder[$s]}
    if [ -z "${folder_type[$dir]:-}" ]; then
        folders+=("$dir")
        folder_type[$dir]=${suite_type[$s]}
    elif [ "${folder_type[$dir]}" != "${suite_type[$s]}" ]; then
        echo "test: suite $s builds $dir as ${suite_type[$s]}, another as ${folder_type[$dir]}" >&2
        exit 2
    fi
done
build=${folders[0]}
build_type=${folder_type[$build]}
source "$root/tools/codepage-manifest.sh"
velmora_restore_programs "$base"  # left rewritten by a run that was stopped
source "$root/tools/build.sh"
for dir in "${folders[@]}"; do
    velmora_configure "$dir" "${folder_type[$dir]}"
    velmora_build_in "$dir"
done

source "$root/tools/with-display.sh"
trap velmora_stop_display EXIT
velmora_start_display "$build"
# One template prefix of each kind for all suites; each gets its own copy.
export VELMORA_PREFIX_TEMPLATE="$base/wineprefix-template"

# Runs one suite in a shell of its own, so that its settings stay its own.
# (Called as a condition, it cannot rely on set -e: each step is checked.)
run_suite() (
    name=$1
    dir=${suite_folder[$name]}
    arch=${suite_arch[$name]}
    shift
    env=() ctest=()
    [ -z "${suite_env[$name]}" ] || readarray -t env <<<"${suite_env[$name]}"
    [ -z "${suite_ctest[$name]}" ] || readarray -t ctest <<<"${suite_ctest[$name]}"
    echo "$DISPLAY" | tr -d : >"$dir/display" || return
    for setting in ${env[@]+"${env[@]}"}; do
        export "${setting?}"
    done
    source "$root/tools/wine-env.sh" "$dir" "$arch"
    if ! "$root/tools/make-prefix.sh" "$dir" "$arch"; then
        echo "test: the $name suite has no Wine prefix" >&2
        return 1
    fi
    if [ "${VELMORA_UTF8_MANIFEST:-}" = yes ]; then
        trap 'velmora_restore_programs "$dir"' EXIT
        if ! velmora_utf8_programs "$dir"; then
            echo "test: the $name suite could not give the programs their UTF-8 manifest" >&2
            return 1
        fi
    fi
    echo "== $name suite ($dir, $arch prefix${env[*]:+, ${env[*]}})"
    status=0
    ctest --test-dir "$dir" --output-on-failure ${ctest[@]+"${ctest[@]}"} "$@" || status=$?
    # Ends whatever the suite left running in its prefix.
    wineserver -k 2>/dev/null || true
    return $status
)

failed=()
for s in "${suites[@]}"; do
    run_suite "$s" "$@" || failed+=("$s")
done

for s in "${suites[@]}"; do
    if [[ " ${failed[*]} " == *" $s "* ]]; then
        echo "$s suite: FAILED"
    else
        echo "$s suite: passed"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then exit 1; fi
