#!/usr/bin/env bash
# The release command: from a clean work tree, builds the release
# configuration in build-release/ and writes the stick kit
#   dist/Velmora-VERSION-COMMIT.zip
# (VERSION is the program's own, from the About box of res/velmora.rc; COMMIT
# the commit's short name), then prints its path and its sums.
#
# The same commit gives the same archive, byte for byte, wherever and
# whenever it is built: the programs' time stamps are the commit's time,
# the archive's entries come in a fixed order with the commit's time
# (tools/make-kit.py), and nothing of the build machine's paths is compiled in.
#
# With VELMORA_SIGN_PFX and VELMORA_SIGN_PASSWORD set (and optionally
# VELMORA_SIGN_TIMESTAMP_URL) the programs are signed and their signatures
# verified before the archive is written (tools/sign.sh); without them the
# kit is unsigned, and the command says so. Either way the archive is written
# only once every program carries what the shipped images carry
# (cmake/image_check.py).
# Usage: tools/release.sh
#        tools/release.sh --tests   the test kit instead, for a real Windows:
#            dist/Velmora-tests-VERSION-COMMIT.zip from the test build
#            (BUILD_DIR, build/ by default; tools/make-test-kit.py)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
cd "$root"
case "${1:-}" in
    "" | --tests) ;;
    *) echo "release: unknown argument $1 (usage: tools/release.sh [--tests])" >&2; exit 2 ;;
esac

if ! git rev-parse --verify -q HEAD >/dev/null; then
    echo "release: $root is not a git work tree with a commit: a kit is made from a commit" >&2
    exit 2
fi
# Anything not committed would make a kit that no one can rebuild from its commit.
changes=$(git status --porcelain --untracked-files=all)
if [ -n "$changes" ]; then
    echo "release: the work tree is not clean, and a kit is made only from a commit, so that anyone can" >&2
    echo "release: rebuild it from that commit and compare; commit, stash or remove these first:" >&2
    echo "$changes" | sed 's/^/    /' >&2
    exit 1
fi
bash "$root/tools/setup-host.sh"
# The signing settings go together; half of them is a mistake to point out,
# not a reason to make an unsigned kit.
if [ -n "${VELMORA_SIGN_PFX:-}${VELMORA_SIGN_TIMESTAMP_URL:-}" ] || [ -n "${VELMORA_SIGN_PASSWORD+set}" ]; then
    if [ -z "${VELMORA_SIGN_PFX:-}" ]; then
        echo "release: VELMORA_SIGN_PASSWORD or VELMORA_SIGN_TIMESTAMP_URL is set, but not VELMORA_SIGN_PFX:" >&2
        echo "release: set it to the PKCS #12 file to sign with, or unset them for an unsigned kit" >&2
        exit 2
    fi
    # Before the build: a wrong password is told at once.
    bash "$root/tools/sign.sh" --check
    sign=yes
fi

commit=$(git rev-parse HEAD)
short=$(git rev-parse --short=12 HEAD)
epoch=$(git log -1 --format=%ct HEAD)
mapfile -t versions < <(sed -n 's/.*"程序版本：\([^"]*\)".*/\1/p' res/velmora.rc)
if [ ${#versions[@]} -ne 1 ] || ! [[ ${versions[0]} =~ ^[0-9]+(\.[0-9]+){3}$ ]]; then
    echo "release: res/velmora.rc should show one program version \"程序版本：N.N.N.N\" in its About box," \
         "not: ${versions[*]:-none}" >&2
    exit 2
fi
version=${versions[0]}

if [ "${1:-}" = --tests ]; then
    build=${BUILD_DIR:-$root/build}
    source "$root/tools/build.sh"
    velmora_build
    kit=$root/dist/Velmora-tests-$version-$short.zip
    echo "test kit: $kit"
    python3 "$root/tools/make-test-kit.py" --build "$build" --source "$root" --version "$version" \
            --commit "$short" --time "$epoch" --out "$kit" | sed 's/^/    /'
    exit "${PIPESTATUS[0]}"
fi

# A folder of its own, built from scratch for each commit: nothing of an
# earlier build or of the test builds' settings reaches the kit.
build=$root/build-release
if [ "$(cat "$build/velmora-commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
          -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
fi
# The linker stamps the programs with this time instead of the moment it runs.
SOURCE_DATE_EPOCH=$epoch cmake --build "$build" -j "$(nproc)" --target Velmora StickCheck
echo "$commit" >"$build/velmora-commit"

stage=$build/kit
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/Velmora.exe" "$build/programs/stick_check/StickCheck.exe" "$stage/"
programs=("$stage/Velmora.exe" "$stage/StickCheck.exe")
if [ -n "${sign:-}" ]; then
    bash "$root/tools/sign.sh" "${programs[@]}"
    python3 "$root/cmake/image_check.py" --manifest "$root/res/velmora.manifest" --signed "${programs[@]}"
else
    python3 "$root/cmake/image_check.py" --manifest "$root/res/velmora.manifest" "${programs[@]}"
fi

kit=$root/dist/Velmora-$version-$short.zip
echo
echo "kit: $kit"
python3 "$root/tools/make-kit.py" --version "$version" --commit "$short" --time "$epoch" --out "$kit" \
        --velmora "$stage/Velmora.exe" --stick-check "$stage/StickCheck.exe" | sed 's/^/    /'
sha256sum "$kit" | sed 's/ .*//; s/^/archive: /'
if [ -n "${sign:-}" ]; then
    echo "signed: Velmora.exe and StickCheck.exe, with $VELMORA_SIGN_PFX${VELMORA_SIGN_TIMESTAMP_URL:+, time-stamped}"
else
    echo "unsigned: no certificate given (VELMORA_SIGN_PFX and VELMORA_SIGN_PASSWORD sign the programs)"
fi
