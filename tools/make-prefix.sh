#!/usr/bin/env bash
# Makes the private Wine prefix of a build folder: a template prefix is made once
# (wineboot takes half a minute), every run gets a pristine copy of it.
# Usage: tools/make-prefix.sh [--template] BUILD_DIR [win32|win64]   (with DISPLAY set)
#        win32 (the default) makes BUILD_DIR/wineprefix; win64 makes
#        BUILD_DIR/wineprefix64, a 64-bit prefix where the 32-bit programs run
#        under WoW64 (C:\windows\system32 is then C:\windows\syswow64 for them).
#        VELMORA_PREFIX_TEMPLATE names another template folder, shared by build
#        folders (the 64-bit template is that name with -win64 added).
#        --template makes the template only, if it is missing.
# Runs of it side by side are safe: one makes a missing template, the others
# wait for it.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
template_only=""
if [ "${1:-}" = --template ]; then template_only=yes; shift; fi
build=$1
arch=${2:-win32}
case $arch in
    win32|win64) ;;
    *) echo "make-prefix: the prefix is win32 or win64, not $arch" >&2; exit 2 ;;
esac
source "$root/tools/wine-env.sh" "$build" "$arch"
template=${VELMORA_PREFIX_TEMPLATE:-$build/templates/wineprefix}
if [ "$arch" = win64 ]; then template=$template-win64; fi
# Names the settings below: a template made with other settings is made again.
settings="$arch unmanaged hover-50 crash-report-no-dialog win10 cues-on-keyboard-use"

mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9
if [ "$(cat "$template/.velmora-ready" 2>/dev/null)" != "$settings" ]; then
    rm -rf "$template"
    mkdir -p "$(dirname "$template")"
    log="$template.log"
    if ! WINEPREFIX="$template" wineboot -i >"$log" 2>&1 || ! WINEPREFIX="$template" wineserver -w ||
       [ ! -f "$template/system.reg" ]; then
        echo "make-prefix: wineboot could not make the $arch prefix $template (its output: $log)" >&2
        exit 1
    fi
    if [ "$arch" = win64 ] && [ ! -d "$template/drive_c/windows/syswow64" ]; then
        echo "make-prefix: $template has no syswow64 folder: is wine32 installed beside wine64?" >&2
        exit 1
    fi
    reg() { WINEPREFIX="$template" wine reg add "$@" /f >>"$log" 2>&1; }
    # Without a window manager, unmanaged windows behave like on Windows: Wine draws
    # the frame, the X window equals the window rectangle and hides do not stall.
    reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
    # Mouse-leave arrives about one hover time after the pointer leaves.
    reg 'HKCU\Control Panel\Mouse' /v MouseHoverTime /t REG_SZ /d 50
    # A crashing process prints Wine's crash report (with source lines where the
    # build has them) and ends, instead of waiting behind a dialog nobody sees.
    reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
    # Windows 10, where nearly every stick ends up (a 32-bit prefix would be
    # Windows 7): it tells a program its true version only if its manifest
    # names Windows 10.
    reg 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10
    # Keyboard cues (focus marks, underlined access keys) as Windows has them
    # by default: hidden until the keyboard is used in a window
    # (SPI_GETKEYBOARDCUES FALSE). Wine's default user preferences show them
    # always; only that bit, 0x20 of the first byte, is cleared.
    mask=$(WINEPREFIX="$template" wine reg query 'HKCU\Control Panel\Desktop' /v UserPreferencesMask 2>>"$log" |
           tr -d '\r' | awk '$1 == "UserPreferencesMask" { print $3 }')
    if [[ ! $mask =~ ^[0-9A-Fa-f]{8,}$ ]]; then mask=9E1E078012000000; fi  # Windows 10's
    mask=$(printf '%02X' $((0x${mask:0:2} & ~0x20)))${mask:2}
    reg 'HKCU\Control Panel\Desktop' /v UserPreferencesMask /t REG_BINARY /d "$mask"
    WINEPREFIX="$template" wineserver -w
    echo "$settings" >"$template/.velmora-ready"
fi
exec 9>&-  # the lock ends with the file closed
[ -z "$template_only" ] || exit 0

if [ -d "$WINEPREFIX" ]; then
    WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
fi
cp -a "$template" "$WINEPREFIX"
rm -f "$WINEPREFIX/.velmora-ready"
# Drive E: is a stick folder of the build, for tests of a program in a drive root.
mkdir -p "$VELMORA_STICK_E"
ln -sfn "$VELMORA_STICK_E" "$WINEPREFIX/dosdevices/e:"
