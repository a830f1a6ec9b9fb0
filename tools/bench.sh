#!/usr/bin/env bash
# The benchmark command: sets up the host, builds, and runs the benchmarks under
# Wine on a virtual display with a pristine private prefix; prints one table.
# Usage: tools/bench.sh [--quick] [--only=NAME] [--starts=N]
#        (BUILD_DIR overrides the build folder)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
build=${BUILD_DIR:-$root/build}
source "$root/tools/build.sh"
targets=(velmora_bench min_dialog startup_floor)
[ -f "$root/app/main.cpp" ] && targets+=(Velmora StickCheck)
velmora_build "${targets[@]}" >/dev/null

source "$root/tools/wine-env.sh" "$build"
source "$root/tools/with-display.sh"
trap velmora_stop_display EXIT
velmora_start_display "$build"
"$root/tools/make-prefix.sh" "$build"

# Velmora starts from a stick folder with a full tool table, as shipped; its
# floor starts from the same folder and reads the same table.
stick="$build/bench-stick"
rm -rf "$stick"
mkdir -p "$stick/驱动和软件"
args=()
if [ -f "$build/Velmora.exe" ]; then
    cp "$build/Velmora.exe" "$build/bench/startup_floor.exe" "$stick/"
    for n in 1 2 3 4 5 6 7 8; do
        printf '[Tools_%d]\r\nDescription=工具 %d\r\nDefaultPath=Program Files\\Kestrin\\tool%d.exe\r\nPath=驱动和软件\\tool%d\\tool%d.exe\r\n' \
               "$n" "$n" "$n" "$n" "$n"
    done | iconv -f UTF-8 -t GBK >"$stick/驱动和软件/setup.ini"
    # Sealed, as a stick is handed out: the launcher then checks its own
    # file once its window shows, and the start-up rows include that.
    for n in 1 2 3 4 5 6 7 8; do
        mkdir -p "$stick/驱动和软件/tool$n"
        cp "$build/bench/min_dialog.exe" "$stick/驱动和软件/tool$n/tool$n.exe"
    done
    cp "$build/programs/stick_check/StickCheck.exe" "$stick/"
    sealed=0
    wine "$stick/StickCheck.exe" --seal "$(winepath -w "$stick" 2>/dev/null)" >/dev/null 2>&1 || sealed=$?
    # 1 is the report's findings after a seal; 2 is no seal.
    [ "$sealed" -le 1 ] || echo "bench: the bench stick could not be sealed" >&2
    args+=("--velmora=$(winepath -w "$stick/Velmora.exe" 2>/dev/null)")
    args+=("--floor=$(winepath -w "$stick/startup_floor.exe" 2>/dev/null)")
fi
args+=("--min-dialog=$(winepath -w "$build/bench/min_dialog.exe" 2>/dev/null)")

wine "$build/bench/velmora_bench.exe" "${args[@]}" "$@"
