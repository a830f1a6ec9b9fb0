#!/usr/bin/env bash
# The coverage command: builds everything with gcov counters into
# build-coverage/, runs the whole suite under Wine so that every process the
# tests start writes its counts, and reports line, branch and function coverage
# per file of the program's code (not of the tests) with gcovr:
#   build-coverage/coverage-lines.txt, coverage-branches.txt   per file, as text
#   build-coverage/coverage/index.html                         per file and line
# and prints the summary. A test that fails is reported and ends the command
# with its failure, after the report.
# Usage: tools/coverage.sh [ctest arguments]
#        (BUILD_DIR overrides the release folder; this one is BUILD_DIR-coverage)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
base=${BUILD_DIR:-$root/build}
build=$base-coverage
build_type=Coverage
source "$root/tools/build.sh"
velmora_build
# Counts of an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete

source "$root/tools/with-display.sh"
trap velmora_stop_display EXIT
velmora_start_display "$build"
export VELMORA_PREFIX_TEMPLATE="$base/templates/wineprefix"
source "$root/tools/wine-env.sh" "$build"
"$root/tools/make-prefix.sh" "$build"

# A process writes its counts when it exits, beside its objects, under the
# Linux path compiled into it. Under Wine that path would name a folder on the
# process's current drive; on drive Z:, the Linux root, it names the real one.
export GCOV_PREFIX=Z: GCOV_PREFIX_STRIP=0
status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?
# Whatever is still running now is ended and writes nothing.
wineserver -k 2>/dev/null || true

# Branches into exception unwinding are left out: the program throws nothing
# of its own, and those paths are the library's, taken only when memory runs out.
cd "$root"
rm -rf "$build/coverage"
mkdir -p "$build/coverage"
gcovr --root "$root" --object-directory "$build" \
      --gcov-executable i686-w64-mingw32-gcov-win32 -j "$(nproc)" \
      --filter '(framework|gfx|controls|launcher|app|programs)/' \
      --exclude-throw-branches --exclude-unreachable-branches \
      --json "$build/coverage.json" \
      --txt "$build/coverage-lines.txt" \
      --html-details "$build/coverage/index.html" --html-title "Velmora coverage" \
      --print-summary
gcovr --add-tracefile "$build/coverage.json" --branches --txt "$build/coverage-branches.txt"
echo "per file: $build/coverage-lines.txt, $build/coverage-branches.txt, $build/coverage/index.html"
exit $status
