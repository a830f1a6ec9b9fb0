#!/usr/bin/env bash
# The test command: sets up the host, builds everything, and runs every test
# under Wine on a virtual display with a pristine private prefix.
# Usage: tools/test.sh [ctest arguments]   (BUILD_DIR overrides the build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
source "$root/tools/build.sh"
velmora_build

source "$root/tools/wine-env.sh" "$build"
source "$root/tools/with-display.sh"
trap velmora_stop_display EXIT
velmora_start_display "$build"
"$root/tools/make-prefix.sh" "$build"

status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?
exit $status
