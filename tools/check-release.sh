#!/usr/bin/env bash
# CI's check of the release command (tools/release.sh), after the tests:
#  - two clean clones of this commit, in folders of different names, make
#    the kit side by side, a little apart in time and in different time
#    zones: the two archives must be the same, byte for byte, and hold no
#    path of either folder;
#  - each kit's release note gives the version, the commit and the
#    archive's own SHA-256 (and, signed, the signer and the certificate's
#    fingerprint); a kit already in dist/ is kept when made again, and other
#    bytes under its name stop the command without replacing it;
#  - a work tree with a change or a stray file, or signing settings that
#    cannot sign, are refused before anything is written;
#  - a throwaway self-signed certificate (openssl) signs a kit: its programs
#    verify against that certificate, carry what the shipped images carry,
#    are the unsigned kit's programs once the signature is taken off, and the
#    signed launcher starts under Wine and shows its window.
# Usage: tools/check-release.sh   (after tools/test.sh, whose Wine prefix
#        template it reuses; without it one is made)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"
work=$root/build-release-check
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "check-release: $*" >&2
    exit 1
}

# Both clones first: git is not to be asked while the other one builds.
git clone -q "$root" "$work/a"
git clone -q "$root" "$work/the other clone"
a=$work/a
b="$work/the other clone"
(cd "$a" && TZ=UTC tools/release.sh >"$work/a.log" 2>&1) &
first=$!
sleep 3
(cd "$b" && TZ=Asia/Shanghai tools/release.sh >"$work/b.log" 2>&1) &
second=$!
for job in "$first:$work/a.log" "$second:$work/b.log"; do
    if ! wait "${job%%:*}"; then
        tail -n 30 "${job#*:}" >&2
        fail "tools/release.sh failed in a clean clone (its log: ${job#*:})"
    fi
done
# The note a kit is published with: its lines, less their CR.
note_value() {  # NOTE KEY
    sed -n "s/^$2: //p" "$1" | tr -d '\r'
}
# The note beside KIT names it, its version and commit, and its own sum.
check_note() {  # KIT COMMIT
    local kit=$1 note=${1%.zip}.note.txt
    [ -f "$note" ] || fail "no release note beside $kit"
    [ "$(note_value "$note" archive)" = "$(basename "$kit")" ] || fail "$note names another archive"
    [ "$(note_value "$note" "archive SHA-256")" = "$(sha256sum "$kit" | sed 's/ .*//')" ] ||
        fail "the archive sum in $note is not the sum of $kit"
    [ "$(note_value "$note" commit)" = "$2" ] || fail "$note names another commit"
    [[ $(basename "$kit") == Velmora-$(note_value "$note" version)-* ]] || fail "$note names another version"
}
commit=$(git -C "$a" rev-parse HEAD)
kits=("$a"/dist/*.zip)
other=("$b"/dist/*.zip)
[ ${#kits[@]} -eq 1 ] && [ -f "${kits[0]}" ] || fail "no single kit in $a/dist"
kit=${kits[0]}
name=$(basename "$kit")
[ ${#other[@]} -eq 1 ] && [ "$(basename "${other[0]}")" = "$name" ] || fail "the two clones name their kits differently"
cmp "$kit" "${other[0]}" || fail "the two clones made different archives of the same commit"
[[ $name != *-signed.zip ]] || fail "an unsigned kit is named $name"
check_note "$kit" "$commit"
cmp "${kit%.zip}.note.txt" "${other[0]%.zip}.note.txt" || fail "the two clones wrote different release notes"
grep -q "^signed: no" "${kit%.zip}.note.txt" || fail "the release note of the unsigned kit does not say it is unsigned"
echo "check-release: two clones made the same $name ($(stat -c %s "$kit") bytes), its note gives its sum"
mkdir "$work/unsigned"
(cd "$work/unsigned" && unzip -q "$kit" && sha256sum --quiet --strict -c SHA256SUMS.txt) ||
    fail "the kit's SHA256SUMS.txt do not match its files"
if grep -rlaF -e "$a" -e "$b" -e "$root" "$work/unsigned"; then
    fail "the kit holds a path of the build machine (in the files above)"
fi
cp "$kit" "$work/unsigned.zip"

# dist/ is never overwritten: the same kit again is kept; other bytes under
# its name stop the command and stay as they were.
(cd "$a" && tools/release.sh) >"$work/again.log" 2>&1 || { tail -n 20 "$work/again.log" >&2; fail "making the same kit again failed"; }
grep -q "there already, byte for byte the same: kept" "$work/again.log" || fail "making the same kit again did not say it kept it"
cmp "$kit" "$work/unsigned.zip" || fail "making the same kit again changed it"
echo "not a kit" >"$kit"
if (cd "$a" && tools/release.sh) >"$work/again.log" 2>&1; then
    fail "tools/release.sh replaced a different file of the kit's name in dist/"
fi
grep -q "not replaced" "$work/again.log" || { cat "$work/again.log" >&2; fail "no reason given for not replacing dist/$name"; }
[ "$(cat "$kit")" = "not a kit" ] || fail "tools/release.sh changed a different file of the kit's name in dist/"
cp "$work/unsigned.zip" "$kit"

# Refusals: nothing is built or written for them.
refused() {  # WHAT EXPECTED-MESSAGE COMMAND...
    local what=$1 message=$2
    shift 2
    rm -f "$a"/dist/*.zip
    if (cd "$a" && "$@") >"$work/refused.log" 2>&1; then
        fail "tools/release.sh made a kit with $what"
    fi
    grep -q -- "$message" "$work/refused.log" || { cat "$work/refused.log" >&2; fail "no reason given for refusing $what"; }
    ! ls "$a"/dist/*.zip >/dev/null 2>&1 || fail "tools/release.sh wrote a kit with $what"
}
echo "// a change" >>"$a/README.md"
refused "a changed file" "not clean" tools/release.sh
git -C "$a" checkout -q README.md
touch "$a/stray.txt"
refused "a stray file" "stray.txt" tools/release.sh
rm "$a/stray.txt"
refused "a missing certificate" "VELMORA_SIGN_PFX" env VELMORA_SIGN_PFX="$work/none.pfx" VELMORA_SIGN_PASSWORD=x tools/release.sh
refused "a password without a certificate" "VELMORA_SIGN_PFX" env VELMORA_SIGN_PASSWORD=x tools/release.sh

# A throwaway signer, made here and used once.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velmora CI throwaway signer" \
        -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
password=$(openssl rand -hex 16)
VELMORA_SIGN_PASSWORD=$password openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" \
        -out "$work/signer.pfx" -passout env:VELMORA_SIGN_PASSWORD
rm "$work/key.pem"
refused "a wrong password" "cannot be opened" \
        env VELMORA_SIGN_PFX="$work/signer.pfx" VELMORA_SIGN_PASSWORD="not-$password" tools/release.sh

# The unsigned kit of the same commit beside it: the signed one is named apart.
cp "$work/unsigned.zip" "$kit"
(cd "$a" && VELMORA_SIGN_PFX="$work/signer.pfx" VELMORA_SIGN_PASSWORD=$password tools/release.sh) >"$work/signed.log" 2>&1 ||
    { tail -n 30 "$work/signed.log" >&2; fail "tools/release.sh could not make a signed kit"; }
grep -q "^signed: " "$work/signed.log" || fail "tools/release.sh did not say that it signed"
signed_kit=$a/dist/${name%.zip}-signed.zip
[ -f "$signed_kit" ] || fail "the signed kit is not $signed_kit"
cmp "$kit" "$work/unsigned.zip" || fail "the signed kit replaced the unsigned one"
check_note "$signed_kit" "$commit"
signed_note=${signed_kit%.zip}.note.txt
[ "$(note_value "$signed_note" signer)" = "Velmora CI throwaway signer" ] || fail "the signed kit's note does not name its signer"
thumbprint=$(openssl x509 -in "$work/cert.pem" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g' | tr 'A-F' 'a-f')
[ "$(note_value "$signed_note" "certificate SHA-1 thumbprint")" = "$thumbprint" ] ||
    fail "the signed kit's note gives another certificate thumbprint"
grep -q "^time stamp: no" "$signed_note" || fail "the signed kit's note does not say its signatures carry no time stamp"
mkdir "$work/signed"
(cd "$work/signed" && unzip -q "$signed_kit" && sha256sum --quiet --strict -c SHA256SUMS.txt) ||
    fail "the signed kit's SHA256SUMS.txt do not match its files"
for program in Velmora.exe StickCheck.exe; do
    osslsigncode verify -in "$work/signed/$program" -CAfile "$work/cert.pem" >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log" >&2; fail "the signature of $program in the signed kit does not verify"; }
    osslsigncode remove-signature -in "$work/signed/$program" -out "$work/$program.bare" >/dev/null
    cmp "$work/$program.bare" "$work/unsigned/$program" || fail "$program of the signed kit is not the released build"
done
python3 "$root/cmake/image_check.py" --manifest "$root/res/velmora.manifest" --signed \
        "$work/signed/Velmora.exe" "$work/signed/StickCheck.exe"
for file in 驱动和软件/setup.ini 制作说明.txt README-FIRST.txt; do
    cmp "$work/signed/$file" "$work/unsigned/$file" || fail "$file differs between the signed and the unsigned kit"
done
echo "check-release: the signed kit verifies, and holds the unsigned kit's programs"

# The signed launcher on a display of its own, in a pristine prefix.
source "$root/tools/with-display.sh"
trap velmora_stop_display EXIT
velmora_start_display "$work"
source "$root/tools/wine-env.sh" "$work"
VELMORA_PREFIX_TEMPLATE=$root/build/templates/wineprefix "$root/tools/make-prefix.sh" "$work"
(cd "$work/signed" && exec wine ./Velmora.exe) &
launcher=$!
# The window exists at its template's size before its initialisation sizes
# and shows it: wait for it to be shown, then for its size, on the fact.
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^Kestrin 移动存储安全程序\$" | head -n 1) || true
[ -n "$window" ] || fail "the signed launcher showed no window within a minute"
for _ in $(seq 100); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    if [ "$WIDTH" -ge 800 ] && [ "$HEIGHT" -ge 600 ]; then break; fi
    sleep 0.1
done
[ "$WIDTH" -ge 800 ] && [ "$HEIGHT" -ge 600 ] || fail "the signed launcher's window is ${WIDTH}x$HEIGHT, not 800x600 and its frame"
import -window root "$work/signed-launcher.png"
wineserver -k 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
echo "check-release: the signed launcher starts under Wine (its window: $work/signed-launcher.png)"
