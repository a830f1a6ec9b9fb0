# Sourced by the scripts that need a display: starts Xvfb on a free display
# number unless one is given, and stops it by its process id on exit.
#   velmora_start_display [FOLDER]   FOLDER/display gets the display's number, for
#                                    tools/wine-env.sh FOLDER
# After it: DISPLAY is set; call velmora_stop_display when done (also runs on EXIT).
velmora_xvfb_pid=""
velmora_start_display() {
    local build=${1:-}
    if [ -n "${VELMORA_USE_DISPLAY:-}" ]; then
        export DISPLAY=$VELMORA_USE_DISPLAY
        return
    fi
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    velmora_xvfb_pid=$!
    local num=""
    read -r num <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$num" ]; then
        echo "${0##*/}: the virtual display (Xvfb) did not start" >&2
        return 1
    fi
    export DISPLAY=":$num"
    if [ -n "$build" ]; then echo "$num" >"$build/display"; fi
}
velmora_stop_display() {
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "$velmora_xvfb_pid" ]; then
        kill "$velmora_xvfb_pid" 2>/dev/null || true
        wait "$velmora_xvfb_pid" 2>/dev/null || true
        velmora_xvfb_pid=""
    fi
}
