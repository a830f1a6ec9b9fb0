#!/usr/bin/env bash
# The release command: from a clean work tree, builds the release
# configuration in build-release/ and writes the stick kit and its release
# note into dist/:
#   dist/Velmora-VERSION-COMMIT.zip            the kit, unsigned
#   dist/Velmora-VERSION-COMMIT-signed.zip     the kit, signed
#   dist/NAME.note.txt                         beside each: its release note
# (VERSION is the program's own, from the About box of res/velmora.rc; COMMIT
# the commit's short name), then prints their paths and the sums.
#
# The release note is the trust anchor of a kit: the version, the commit,
# the archive's SHA-256 and, for a signed kit, the signer, the certificate's
# fingerprints and whether the signatures carry a time stamp. It is meant to
# be published apart from the archive (README.md, "Releasing"): the sums
# inside the archive travel with the files they list and prove only that
# the unpacking is complete.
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
# (cmake/image_check.py). A file already in dist/ is never replaced: the same
# bytes again are kept and said so, other bytes under the same name stop the
# command before anything is put there.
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

# Into dist/, never over a file that is there: the same bytes again are
# kept, anything else under the same name is the maintainer's to move.
into_dist() {  # FOLDER FILE...
    local from=$1 file
    shift
    mkdir -p "$root/dist"
    for file in "$@"; do
        if [ -e "$root/dist/$file" ] && ! cmp -s "$from/$file" "$root/dist/$file"; then
            echo "release: dist/$file is there already, with other bytes; it is not replaced:" >&2
            echo "release: move or remove it${2:+ (and what goes with it)} first; the new one is in $from/" >&2
            exit 1
        fi
    done
    for file in "$@"; do
        if [ -e "$root/dist/$file" ]; then
            echo "dist/$file: there already, byte for byte the same: kept"
        else
            # A hard link claims the name in one step and fails on a name taken
            # meanwhile; a copy in dist/ first where dist/ is another file system.
            if ! ln "$from/$file" "$root/dist/$file" 2>/dev/null; then
                cp "$from/$file" "$root/dist/.$file.new"
                ln "$root/dist/.$file.new" "$root/dist/$file" || { rm -f "$root/dist/.$file.new"; exit 1; }
                rm -f "$root/dist/.$file.new"
            fi
        fi
    done
}

if [ "${1:-}" = --tests ]; then
    build=${BUILD_DIR:-$root/build}
    source "$root/tools/build.sh"
    velmora_build
    name=Velmora-tests-$version-$short.zip
    out=$build/test-kit
    rm -rf "$out"
    echo "test kit: $root/dist/$name"
    python3 "$root/tools/make-test-kit.py" --build "$build" --source "$root" --version "$version" \
            --commit "$short" --time "$epoch" --out "$out/$name" | sed 's/^/    /'
    [ "${PIPESTATUS[0]}" -eq 0 ] || exit 1
    into_dist "$out" "$name"
    exit 0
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

name=Velmora-$version-$short${sign:+-signed}
out=$build/out
rm -rf "$out"
mkdir -p "$out"
echo
echo "kit: $root/dist/$name.zip"
python3 "$root/tools/make-kit.py" --version "$version" --commit "$short" --time "$epoch" --out "$out/$name.zip" \
        --velmora "$stage/Velmora.exe" --stick-check "$stage/StickCheck.exe" | sed 's/^/    /'
archive_sum=$(sha256sum "$out/$name.zip" | sed 's/ .*//')

# The release note: ASCII keys a script can read, the values, and what a
# preparer does with them; UTF-8 with CR LF, so that Notepad shows its lines.
note() {
    echo "Velmora $version stick kit: release note / 发布说明"
    echo
    echo "Publish this note apart from the archive. Before unpacking, the archive's"
    echo "SHA-256 must be the one below; the sums inside the archive only show that"
    echo "the unpacking is complete."
    echo "请把本说明和压缩包分开发布。解压之前，压缩包的 SHA-256 必须和下面的一样；"
    echo "包里的校验值只能说明解压完整。"
    echo
    echo "version: $version"
    echo "commit: $commit"
    echo "archive: $name.zip"
    echo "archive SHA-256: $archive_sum"
    if [ -z "${sign:-}" ]; then
        echo "signed: no (Velmora.exe and StickCheck.exe carry no signature)"
        return
    fi
    local signer subject sha1 sha256 expires
    while IFS='=' read -r key value; do
        case $key in
            signer) signer=$value ;; subject) subject=$value ;; sha1) sha1=$value ;;
            sha256) sha256=$value ;; expires) expires=$value ;;
        esac
    done < <(bash "$root/tools/sign.sh" --describe)
    if [ -z "${sha256:-}" ]; then
        echo "release: the signing certificate could not be described (tools/sign.sh --describe)" >&2
        return 1
    fi
    echo "signed: yes, Velmora.exe and StickCheck.exe (Authenticode, SHA-256)"
    echo "signer: $signer"
    echo "certificate subject: $subject"
    echo "certificate SHA-1 thumbprint: $sha1"
    echo "certificate SHA-256: $sha256"
    echo "certificate valid until: $expires"
    if [ -n "${VELMORA_SIGN_TIMESTAMP_URL:-}" ]; then
        echo "time stamp: yes (the signatures stay valid after the certificate expires)"
    else
        echo "time stamp: no (the signatures stop showing as valid once the certificate expires)"
    fi
    echo
    echo "Explorer: right-click the program, Properties, Digital Signatures: the name of"
    echo "the signer is the one above; Details, View Certificate, Details: the thumbprint."
    echo "资源管理器：右键点击程序 → 属性 → 数字签名：签名者姓名应是上面的 signer；"
    echo "详细信息 → 查看证书 → 详细信息：指纹应是上面的 SHA-1 thumbprint。"
}
note >"$out/note"
sed 's/$/\r/' "$out/note" >"$out/$name.note.txt"

into_dist "$out" "$name.zip" "$name.note.txt"
echo "archive: $archive_sum"
echo "note: $root/dist/$name.note.txt (publish it apart from the archive)"
if [ -n "${sign:-}" ]; then
    echo "signed: Velmora.exe and StickCheck.exe, with $VELMORA_SIGN_PFX${VELMORA_SIGN_TIMESTAMP_URL:+, time-stamped}"
    if [ -z "${VELMORA_SIGN_TIMESTAMP_URL:-}" ]; then
        echo "no time stamp: the signatures stop showing as valid once the certificate expires" \
             "($(tr -d '\r' <"$out/note" | sed -n 's/^certificate valid until: //p')); VELMORA_SIGN_TIMESTAMP_URL adds one"
    fi
else
    echo "unsigned: no certificate given (VELMORA_SIGN_PFX and VELMORA_SIGN_PASSWORD sign the programs)"
fi
