#!/usr/bin/env bash
# CI's check of the test kit (tools/release.sh --tests, after the tests):
#  - the kit is made from this commit's test build;
#  - it is unpacked into a fresh Wine prefix, 32-bit and 64-bit side by
#    side, each without the drive Z: that reaches the host, so that a test
#    finds nothing of the build machine a real Windows would not have;
#  - two tests that go wrong on purpose are put beside the others
#    (tests/programs/kit_check: one crashes, one hangs with a child process);
#  - the runner is started as a double-click starts it (a console of its
#    own, no arguments but a short time limit for the hanging test), and a
#    key ends it as it asks;
#  - its report must be complete: every test of the kit ran and passed or
#    was skipped with a reason, the crash and the hang are reported as such
#    and the tests after them ran, the hanging test's child ended with it,
#    and the machine's facts are the prefix's (version, bitness, code pages,
#    DPI). The 64-bit prefix runs at 120 DPI, the 125 % that Windows 7
#    hands a program unscaled (VELMORA_KIT_DPI=N sets another), the 32-bit
#    one at 96.
# Usage: tools/check-test-kit.sh   (after tools/test.sh, whose build and Wine
#        prefix template it reuses; the work tree must be clean)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
build=${BUILD_DIR:-$root/build}
work=$root/build-test-kit-check
# Long enough for the longest test of the kit (the end-to-end tests take
# about 45 s here, with the random-input storm), so that only the planted
# hang meets it; the hang costs this much in each prefix.
limit=${VELMORA_KIT_TIME_LIMIT:-120}
fail() {
    echo "check-test-kit: $*" >&2
    exit 1
}
for dir in "$work"/win32 "$work"/win64; do
    for p in "$dir/wineprefix" "$dir/wineprefix64"; do
        if [ -d "$p" ]; then WINEPREFIX=$p wineserver -k 2>/dev/null || true; fi
    done
done
rm -rf "$work"
mkdir -p "$work"

rm -f "$root"/dist/Velmora-tests-*.zip
(cd "$root" && BUILD_DIR=$build tools/release.sh --tests) >"$work/release.log" 2>&1 ||
    { tail -n 30 "$work/release.log" >&2; fail "tools/release.sh --tests failed (its log: $work/release.log)"; }
kits=("$root"/dist/Velmora-tests-*-*.zip)
[ ${#kits[@]} -eq 1 ] && [ -f "${kits[0]}" ] || fail "tools/release.sh --tests wrote no single dist/Velmora-tests-VERSION-COMMIT.zip"
kit=${kits[0]}
short=$(git -C "$root" rev-parse --short=12 HEAD)
case $(basename "$kit") in
    Velmora-tests-*-"$short".zip) ;;
    *) fail "$(basename "$kit") is not named by this commit, $short" ;;
esac
echo "check-test-kit: $(basename "$kit") ($(stat -c %s "$kit") bytes): $(grep '^    tests:' "$work/release.log" | sed 's/^ *tests: //')"

# One prefix: unpacks the kit, starts the runner, waits for its report and
# answers its key. Prints where the report is; any trouble is told on stderr.
run_kit() (
    arch=$1
    dir=$work/$arch
    mkdir -p "$dir"
    source "$root/tools/with-display.sh"
    trap velmora_stop_display EXIT
    velmora_start_display "$dir" || exit 1
    source "$root/tools/wine-env.sh" "$dir" "$arch"
    unset VELMORA_SCRATCH
    VELMORA_PREFIX_TEMPLATE=${VELMORA_PREFIX_TEMPLATE:-$build/templates/wineprefix} \
        "$root/tools/make-prefix.sh" "$dir" "$arch" || exit 1
    if [ "$arch" = win64 ]; then
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${VELMORA_KIT_DPI:-120}" /f >/dev/null 2>&1
    fi
    wineserver -w
    # What a real Windows has of the build machine: nothing.
    rm -f "$WINEPREFIX/dosdevices/z:"
    unpacked=$WINEPREFIX/drive_c/users/Public/Desktop/Velmora\ tests
    mkdir -p "$unpacked"
    (cd "$unpacked" && unzip -q "$kit") || exit 1
    cp "$build/tests/programs/kit_check/KitCheckCrash.exe" "$unpacked/test_kit_check_crash.exe"
    cp "$build/tests/programs/kit_check/KitCheckHang.exe" "$unpacked/test_kit_check_hang.exe"
    echo "$unpacked" >"$dir/unpacked"
    # As Explorer starts it: a console of its own, the folder as given.
    (cd "$unpacked" && wine start /unix "$unpacked/RunTests.exe" --time-limit "$limit") >"$dir/start.log" 2>&1
    report=$unpacked/report.txt
    for ((seconds = 0; ; seconds += 1)); do
        if [ -f "$report" ] && ! grep -q "tests have run so far" "$report"; then break; fi
        [ $seconds -lt 600 ] || { echo "check-test-kit: $arch: no complete report after 10 minutes" >&2; exit 1; }
        sleep 1
    done
    # The runner waits for a key when its console is its own; one key ends it.
    sleep 1
    windows=$(xdotool search --name 'RunTests' 2>/dev/null || true)
    for window in $windows; do
        xdotool key --window "$window" space 2>/dev/null || true
    done
    echo "console windows of the runner: ${windows:-none}"  # into the prefix's log
    timeout 60 wineserver -w || { echo "check-test-kit: $arch: the runner did not end after its report and a key" >&2; exit 1; }
    heartbeat=$unpacked/test_kit_check_hang.exe.heartbeat
    if [ -f "$heartbeat" ]; then
        before=$(cat "$heartbeat")
        sleep 1
        [ "$(cat "$heartbeat")" = "$before" ] || { echo "check-test-kit: $arch: the hanging test's child outlived it" >&2; exit 1; }
    else
        echo "check-test-kit: $arch: the hanging test's child never ran" >&2
        exit 1
    fi
    # The prefix's own facts, for the report to match.
    query() {  # KEY VALUE: "" when it has none
        { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' | awk -v v="$2" '$1 == v { print $3 }'
    }
    {
        echo "arch=$arch"
        # Wine's own setting of the Windows it plays (make-prefix.sh: win10);
        # the registry's version values are those of its default, Windows 7.
        echo "plays=$(query 'HKCU\Software\Wine' Version)"
        echo "build=$(query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' CurrentBuildNumber)"
        echo "major=$(query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' CurrentMajorVersionNumber)"
        echo "minor=$(query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' CurrentMinorVersionNumber)"
        echo "acp=$(query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' ACP)"
        echo "oemcp=$(query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' OEMCP)"
        echo "dpi=$(query 'HKCU\Control Panel\Desktop' LogPixels)"
    } >"$dir/prefix-facts"
    wineserver -k 2>/dev/null || true
)

start=$SECONDS
run_kit win32 >"$work/win32.log" 2>&1 &
first=$!
run_kit win64 >"$work/win64.log" 2>&1 &
second=$!
status=0
for job in "$first:win32" "$second:win64"; do
    if ! wait "${job%%:*}"; then
        cat "$work/${job#*:}.log" >&2
        status=1
    fi
done
[ $status -eq 0 ] || fail "the kit did not run to its end in every prefix"

for arch in win32 win64; do
    unpacked=$(cat "$work/$arch/unpacked")
    python3 "$root/tools/read-test-report.py" --kit "$unpacked" --facts "$work/$arch/prefix-facts" \
            --crashed test_kit_check_crash.exe --timed-out test_kit_check_hang.exe ||
        fail "the $arch prefix's report ($unpacked/report.txt) is not what the kit should write"
    cp "$unpacked/report.txt" "$work/report-$arch.txt"
done
echo "check-test-kit: the kit ran whole in a 32- and a 64-bit prefix in $((SECONDS - start)) s" \
     "(reports: $work/report-win32.txt, $work/report-win64.txt)"
