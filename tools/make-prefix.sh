#!/usr/bin/env bash
# Makes the private Wine prefix of a build folder: a template prefix is made once
# (wineboot takes half a minute), every run gets a pristine copy of it.
# Usage: tools/make-prefix.sh BUILD_DIR   (with DISPLAY set)
#        VELMORA_PREFIX_TEMPLATE names another template folder, shared by build folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
source "$root/tools/wine-env.sh" "$build"
template=${VELMORA_PREFIX_TEMPLATE:-$build/wineprefix-template}
# Names the settings below: a template made with other settings is made again.
settings="unmanaged hover-50 crash-report-no-dialog win10"

if [ "$(cat "$template/.velmora-ready" 2>/dev/null)" != "$settings" ]; then
    rm -rf "$template"
    WINEPREFIX="$template" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$template" wineserver -w
    # Without a window manager, unmanaged windows behave like on Windows: Wine draws
    # the frame, the X window equals the window rectangle and hides do not stall.
    WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # Mouse-leave arrives about one hover time after the pointer leaves.
    WINEPREFIX="$template" wine reg add 'HKCU\Control Panel\Mouse' /v MouseHoverTime /t REG_SZ /d 50 /f >/dev/null 2>&1
    # A crashing process prints Wine's crash report (with source lines where the
    # build has them) and ends, instead of waiting behind a dialog nobody sees.
    WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Windows 10, where nearly every stick ends up (a 32-bit prefix would be
    # Windows 7): it tells a program its true version only if its manifest
    # names Windows 10.
    WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
    WINEPREFIX="$template" wineserver -w
    echo "$settings" >"$template/.velmora-ready"
fi

if [ -d "$WINEPREFIX" ]; then
    WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
fi
cp -a "$template" "$WINEPREFIX"
rm -f "$WINEPREFIX/.velmora-ready"
# Drive E: is a stick folder of the build, for tests of a program in a drive root.
mkdir -p "$VELMORA_STICK_E"
ln -sfn "$VELMORA_STICK_E" "$WINEPREFIX/dosdevices/e:"
