#!/usr/bin/env bash
# The run command: sets up the host, builds, puts Velmora.exe and StickCheck.exe
# on the demo stick, prints StickCheck's report of it and starts the launcher
# there under Wine. With a desktop (DISPLAY set) the window shows
# on it until you close it; without one it runs on a virtual display, a
# screenshot is saved to build/demo-screenshot.png, and the launcher is ended.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
build=${BUILD_DIR:-$root/build}
# Your desktop, if any: tools/wine-env.sh would take the display of a test
# run that is going on for it.
desktop=${DISPLAY:-}
source "$root/tools/build.sh"
velmora_build Velmora StickCheck

stick="$build/demo-stick"
rm -rf "$stick"
cp -a "$root/demo" "$stick"
cp "$build/Velmora.exe" "$build/programs/stick_check/StickCheck.exe" "$stick/"
echo "demo stick: $stick"

# What every button will open, and what is wrong with the stick. Its exit
# status says whether anything is (the demo has findings on purpose).
# Redirected, the report is GBK bytes in this code page 936 prefix; on a
# terminal of its own StickCheck would wait for a key, as when double-clicked.
print_report() {
    echo "StickCheck report of the demo stick:"
    (cd "$stick" && wine ./StickCheck.exe) | iconv -f GBK -t UTF-8 || true
    echo
}

source "$root/tools/wine-env.sh" "$build"
source "$root/tools/with-display.sh"
trap velmora_stop_display EXIT
if [ -n "$desktop" ] && [ -z "${VELMORA_HEADLESS:-}" ] && DISPLAY=$desktop xdpyinfo >/dev/null 2>&1; then
    export VELMORA_USE_DISPLAY=$desktop
    velmora_start_display "$build"
    [ -d "$WINEPREFIX" ] || "$root/tools/make-prefix.sh" "$build"
    print_report
    cd "$stick" && wine ./Velmora.exe
    exit 0
fi

velmora_start_display "$build"
[ -d "$WINEPREFIX" ] || "$root/tools/make-prefix.sh" "$build"
print_report
# The launcher is ended below on purpose, so its status says nothing: the
# background shell becomes wine (exec), which leaves no shell of this script
# behind to report that status as a failure.
(cd "$stick" && exec wine ./Velmora.exe) &
app=$!
sleep "${VELMORA_DEMO_SECONDS:-8}"
import -window root "$build/demo-screenshot.png"
echo "screenshot: $build/demo-screenshot.png"
wineserver -k 2>/dev/null || true
wait "$app" 2>/dev/null || true
