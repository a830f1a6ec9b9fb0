#!/usr/bin/env bash
# The test command: sets up the host, builds everything twice, as released
# (build/) and as the hardened check build (build-hardened/, see
# cmake/checks.cmake), and runs the suites below under Wine: the release
# build in a 32- and a 64-bit Windows, the hardened build, and the code-page
# suites, which run the tests of what a user sees (the end-to-end, MarkupView,
# label, StickCheck, tool table, launch, window and button tests) on the
# release build under the ANSI code pages of other machines (1252, 950, 932
# and UTF-8, 65001). Exits non-zero when any test of any suite fails.
#
# Each suite has a folder of its own, BUILD/suites/NAME, and a virtual display
# of its own: its pristine private prefix, drive E:, a scratch folder for the
# files its tests write (VELMORA_SCRATCH), CTest's records, and its output
# (output.txt). So suites run side by side, as many at a time as the machine
# has cores, and the hardened build is made while the release build's suites
# run (with one suite fewer); each suite's output is printed whole when it
# ends. On one core they run one after another, their output as it comes.
# Usage: tools/test.sh [--only=SUITE[,SUITE...]] [ctest arguments]
#        (--only=codepage names the four code-page suites)
#        (BUILD_DIR overrides the release folder; the hardened one is BUILD_DIR-hardened)
#        (VELMORA_TEST_LANES=N runs N suites at a time instead of one a core)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
base=${BUILD_DIR:-$root/build}

# The suites, one a line:
#   suite NAME FOLDER BUILD-TYPE PREFIX [NAME=VALUE...] [-- CTEST-ARGUMENT...]
# PREFIX is win32, or win64: a 64-bit Windows where the 32-bit programs run
# under WoW64. NAME=VALUE settings are exported before tools/wine-env.sh and
# the prefix are made: VELMORA_LANG gives Wine the locale and so its ANSI code
# page, VELMORA_EXPECT_ACP the code page the tests check they run under, and
# VELMORA_UTF8_MANIFEST=yes runs the suite on a copy of the build's programs
# that each have a manifest asking for UTF-8 (tools/codepage-manifest.sh).
# Ctest arguments after -- narrow the suite. A variant of a suite is one more
# line; suites that share a folder share its build.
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
    suite "$1" "$base" Release win32 VELMORA_LANG="$2" VELMORA_EXPECT_ACP="$3" "${@:4}" \
          -- "${codepage_tests[@]}"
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
velmora_restore_programs "$base"  # left rewritten by a run of the command before the copy
source "$root/tools/build.sh"
for dir in "${folders[@]}"; do
    velmora_configure "$dir" "${folder_type[$dir]}"
done
source "$root/tools/with-display.sh"
# One template prefix of each kind for all suites; each gets its own copy.
export VELMORA_PREFIX_TEMPLATE="$base/templates/wineprefix"

# Suites at a time: one a core, no more than there are; one on a display of
# the developer's own, which they would share.
lanes=${VELMORA_TEST_LANES:-$(nproc)}
[ "$lanes" -le ${#suites[@]} ] || lanes=${#suites[@]}
[ "$lanes" -ge 1 ] || lanes=1
[ -z "${VELMORA_USE_DISPLAY:-}" ] || lanes=1

# Runs one suite in a shell of its own, so that its settings stay its own,
# in its folder (made empty before) and on a display of its own.
# (Called as a condition, it cannot rely on set -e: each step is checked.)
run_suite() (
    name=$1
    dir=${suite_folder[$name]}
    arch=${suite_arch[$name]}
    sdir=$dir/suites/$name
    shift
    env=() ctest=()
    [ -z "${suite_env[$name]}" ] || readarray -t env <<<"${suite_env[$name]}"
    [ -z "${suite_ctest[$name]}" ] || readarray -t ctest <<<"${suite_ctest[$name]}"
    for setting in ${env[@]+"${env[@]}"}; do
        export "${setting?}"
    done
    trap 'velmora_stop_display' EXIT  # and the suite's Wine server with it
    trap 'exit 143' TERM INT
    velmora_start_display "$sdir" || return
    # The folder is laid out as a build folder for tools/wine-env.sh, which
    # gives a developer this suite's prefix by hand: wine-env.sh BUILD/suites/NAME.
    source "$root/tools/wine-env.sh" "$sdir" "$arch"
    export VELMORA_SCRATCH="$sdir/scratch"
    mkdir -p "$VELMORA_SCRATCH" || return
    if ! "$root/tools/make-prefix.sh" "$sdir" "$arch"; then
        echo "test: the $name suite has no Wine prefix" >&2
        return 1
    fi
    # The session's first program, which starts Wine's background processes
    # with its output, not a test's (tests/programs/prefix_keeper); it ends
    # with the server.
    ready=$sdir/keeper-ready
    wine "$dir/tests/programs/prefix_keeper/PrefixKeeper.exe" "Z:$(echo "$ready" | tr / '\\')" \
        >"$sdir/keeper-output.txt" 2>&1 &
    keeper=$!
    for ((tenths = 0; ; ++tenths)); do
        [ ! -e "$ready" ] || break
        if [ $tenths -ge 600 ] || ! kill -0 $keeper 2>/dev/null; then
            echo "test: the $name suite's Wine session did not start (see $sdir/keeper-output.txt)" >&2
            return 1
        fi
        sleep 0.1
    done
    tests=$dir
    if [ "${VELMORA_UTF8_MANIFEST:-}" = yes ]; then
        tests=$sdir/programs
        if ! velmora_copy_build "$dir" "$tests" || ! velmora_utf8_programs "$tests"; then
            echo "test: the $name suite could not give the programs their UTF-8 manifest" >&2
            return 1
        fi
    fi
    # CTest's records in the suite's folder, the tests those of the build.
    printf 'subdirs("%s")\n' "$tests" >"$sdir/CTestTestfile.cmake" || return
    echo "== $name suite ($dir, $arch prefix${env[*]:+, ${env[*]}})"
    status=0
    ctest --test-dir "$sdir" --output-on-failure ${ctest[@]+"${ctest[@]}"} "$@" || status=$?
    # Ends whatever the suite left running in its prefix, the keeper with it.
    wineserver -k 2>/dev/null || true
    wait $keeper 2>/dev/null || true
    return $status
)

# Ends a server that a stopped run left in the suite's folder, and empties it.
clear_suite_folder() {
    local sdir=${suite_folder[$1]}/suites/$1 p
    for p in "$sdir/wineprefix" "$sdir/wineprefix64"; do
        if [ -d "$p" ]; then WINEPREFIX=$p wineserver -k 2>/dev/null || true; fi
    done
    rm -rf "$sdir"
    mkdir -p "$sdir"
}

# What the tests write goes to their suite's scratch folder: the build
# folder outside suites/ is shared by the suites side by side, where two
# tests writing one file race. A folder's entries change its time, files
# made and removed again too; so the times of the build's folders are taken
# once it is built and compared after its suites. The prefix templates,
# made behind the first build, have a folder of their own.
build_folder_times() {  # DIR
    find "$1" \( -path "$1/suites" -o -path "$1/templates" \) -prune -o -printf '%T@ %p\n' | sort -k2
}
declare -A times_before
note_build_times() {  # DIR
    # suites/ and templates/ made now, so that filling them is no change.
    mkdir -p "$1/suites" "$1/templates"
    times_before[$1]=$(build_folder_times "$1")
}
check_build_times() {
    local dir changed
    for dir in "${!times_before[@]}"; do
        changed=$({ diff <(echo "${times_before[$dir]}") <(build_folder_times "$dir") || true; } |
                  sed -n 's/^> [^ ]* //p')
        if [ -n "$changed" ]; then
            echo "test: tests wrote outside their suite's scratch folder (VELMORA_SCRATCH), into:" >&2
            echo "$changed" | sed 's/^/  /' >&2
            fail build-folder ""
        fi
    done
}

failed=()
declare -A why_failed took
fail() {  # SUITE REASON
    failed+=("$1")
    why_failed[$1]=$2
}
declare -A started
minutes() {  # SECONDS -> "1 min 5 s"
    if [ "$1" -ge 60 ]; then echo "$(($1 / 60)) min $(($1 % 60)) s"; else echo "$1 s"; fi
}

if [ "$lanes" -eq 1 ]; then
    for dir in "${folders[@]}"; do
        velmora_build_in "$dir"
        note_build_times "$dir"
    done
    for s in "${suites[@]}"; do
        clear_suite_folder "$s"
        started[$s]=$SECONDS
        if ! (status=0; run_suite "$s" "$@" || status=$?; exit $status) </dev/null 2>&1 |
             tee "${suite_folder[$s]}/suites/$s/output.txt"; then
            fail "$s" ""
        fi
        took[$s]=$((SECONDS - started[$s]))
    done
else
    # Background jobs, each in a process group of its own, by process id.
    declare -A job_of
    in_background() {  # WHAT OUTPUT-FILE COMMAND...
        local what=$1 out=$2
        shift 2
        set -m
        (status=0; "$@" || status=$?; exit $status) </dev/null >"$out" 2>&1 &
        set +m
        job_of[$!]=$what
    }
    end_jobs() {
        local pid
        for pid in "${!job_of[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
        for pid in "${!job_of[@]}"; do wait "$pid" 2>/dev/null || true; done
    }
    trap end_jobs EXIT

    # The templates are made while the first folder builds; suites that need
    # one wait for it (tools/make-prefix.sh).
    make_templates() (
        velmora_start_display "" || return
        trap velmora_stop_display EXIT
        for arch in $(for s in "${suites[@]}"; do echo "${suite_arch[$s]}"; done | sort -u); do
            "$root/tools/make-prefix.sh" --template "$base" "$arch" || return
        done
    )
    mkdir -p "$base/suites"
    in_background templates "$base/suites/templates-output.txt" make_templates

    # The first folder is built first; the others then build behind its
    # suites, at a lower priority than the tests.
    declare -A folder_state
    for dir in "${folders[@]}"; do folder_state[$dir]=waiting; done
    velmora_build_in "$build"
    folder_state[$build]=built
    note_build_times "$build"
    build_next() {
        local dir
        for dir in "${folders[@]}"; do
            if [ "${folder_state[$dir]}" = waiting ]; then
                folder_state[$dir]=building
                in_background "build:$dir" "$dir/build-output.txt" \
                    bash -c 'renice -n 10 $$ >/dev/null; exec "$@"' - cmake --build "$dir" -j "$(nproc)"
                return
            fi
        done
    }
    build_next

    # While a build runs behind the suites it takes a core of theirs: the
    # suites then keep pace with it, and the hardened suite can start while
    # others still run instead of running last and alone.
    suites_now() {
        local dir
        for dir in "${folders[@]}"; do
            if [ "${folder_state[$dir]}" = building ] && [ "$lanes" -gt 1 ]; then
                echo $((lanes - 1))
                return
            fi
        done
        echo "$lanes"
    }
    pending=("${suites[@]}")
    running=0
    while :; do
        waiting=()
        for s in ${pending[@]+"${pending[@]}"}; do
            case ${folder_state[${suite_folder[$s]}]} in
                built)
                    if [ $running -lt "$(suites_now)" ]; then
                        clear_suite_folder "$s"
                        started[$s]=$SECONDS
                        in_background "suite:$s" "${suite_folder[$s]}/suites/$s/output.txt" run_suite "$s" "$@"
                        running=$((running + 1))
                        echo "-- $s suite started"
                    else
                        waiting+=("$s")
                    fi ;;
                failed) fail "$s" " (its build failed)" ;;
                *) waiting+=("$s") ;;
            esac
        done
        pending=(${waiting[@]+"${waiting[@]}"})
        if [ ${#job_of[@]} -eq 0 ]; then
            for s in ${pending[@]+"${pending[@]}"}; do fail "$s" " (not run)"; done
            break
        fi
        pid="" status=0
        wait -n -p pid "${!job_of[@]}" || status=$?
        [ -n "$pid" ] || break
        what=${job_of[$pid]}
        unset "job_of[$pid]"
        case $what in
            suite:*)
                s=${what#suite:}
                running=$((running - 1))
                took[$s]=$((SECONDS - started[$s]))
                cat "${suite_folder[$s]}/suites/$s/output.txt"
                [ $status -eq 0 ] || fail "$s" "" ;;
            build:*)
                dir=${what#build:}
                echo "== build of $dir"
                cat "$dir/build-output.txt"
                if [ $status -eq 0 ]; then folder_state[$dir]=built; note_build_times "$dir"; else folder_state[$dir]=failed; fi
                build_next ;;
            templates)
                if [ $status -ne 0 ]; then cat "$base/suites/templates-output.txt"; fi ;;
        esac
    done
fi

check_build_times
for s in "${suites[@]}"; do
    time=${took[$s]:+ in $(minutes "${took[$s]}")}
    if [[ " ${failed[*]} " == *" $s "* ]]; then
        echo "$s suite: FAILED${why_failed[$s]}$time"
    else
        echo "$s suite: passed$time"
    fi
done
if [ ${#failed[@]} -gt 0 ]; then exit 1; fi
