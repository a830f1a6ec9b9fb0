# Source this to run the project's Windows programs by hand under a Wine
# prefix of the project's:  source tools/wine-env.sh [FOLDER] [win32|win64]
# FOLDER is a build folder (build/, build-hardened/ or build-coverage/: each
# has its own prefix, which tools/run-demo.sh, bench.sh and coverage.sh use)
# or a suite's folder of the test command (build/suites/release64, say: the
# prefix, drive E: and display of that suite's last run); win64 is the 64-bit
# prefix of the folder, where the 32-bit programs run under WoW64, in
# FOLDER/wineprefix64.
# Takes the display that tools/test.sh started for FOLDER while it runs, or
# set DISPLAY yourself.
_velmora_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
_velmora_build=${1:-${BUILD_DIR:-$_velmora_root/build}}
export WINEARCH=${2:-win32}
# VELMORA_WINEPREFIX names another prefix.
if [ -n "${VELMORA_WINEPREFIX:-}" ]; then
    export WINEPREFIX="$VELMORA_WINEPREFIX"
elif [ "$WINEARCH" = win64 ]; then
    export WINEPREFIX="$_velmora_build/wineprefix64"
else
    export WINEPREFIX="$_velmora_build/wineprefix"
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The locale gives Wine its ANSI code page: zh_CN 936, as on the product's machines.
# A shell that looked for its locale before tools/setup-host.sh made this one
# cannot switch to it itself (the C library reads the locale archive once
# per process) and warns; what it starts reads the archive afresh. So that
# warning is not shown, and whether the locale is really there is asked of a
# process of its own.
export LANG=${VELMORA_LANG:-zh_CN.UTF-8} 2>/dev/null
export LC_ALL=$LANG 2>/dev/null
if ! env LC_ALL="$LANG" locale charmap 2>/dev/null | grep -qx UTF-8; then
    echo "wine-env: the locale $LANG is not installed: tools/setup-host.sh generates it" >&2
fi
# The folder that drive E: of the prefix points at, for tests of a stick in a drive root.
export VELMORA_STICK_E="$_velmora_build/stick-e"
if [ -z "${DISPLAY:-}" ] && [ -f "$_velmora_build/display" ]; then
    export DISPLAY=":$(cat "$_velmora_build/display")"
fi
unset _velmora_root _velmora_build
