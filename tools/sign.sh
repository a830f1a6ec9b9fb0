#!/usr/bin/env bash
# Signs programs in place with a SHA-256 Authenticode signature and verifies
# each signature before it keeps the signed file (tools/release.sh signs the
# kit's programs with it).
# Usage: tools/sign.sh PROGRAM.exe...
#        tools/sign.sh --check      only sees that the settings open the PFX
#        tools/sign.sh --describe   prints the signing certificate, as the
#                                   release note gives it: one NAME=VALUE a line
#                                   (signer, subject, sha1, sha256, expires)
#   VELMORA_SIGN_PFX             the certificate and its key, a PKCS #12 file
#   VELMORA_SIGN_PASSWORD        its password (set it empty for a file without one)
#   VELMORA_SIGN_TIMESTAMP_URL   optional: an RFC 3161 time-stamp server, so
#                                that the signature stays valid after the
#                                certificate expires
# The password reaches osslsigncode and openssl through a pipe and the
# environment, never on a command line that other users could read.
# A signature verifies when its digest is the file's and its certificate
# leads to one of the PFX's own certificates or of the system's authorities.
# A program whose signing or verifying fails stays as it was.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/stop-says-why.sh"

check_only=""
describe=""
if [ "${1:-}" = --check ]; then
    check_only=yes
    shift
elif [ "${1:-}" = --describe ]; then
    describe=yes
    shift
elif [ $# -eq 0 ]; then
    echo "sign: usage: tools/sign.sh PROGRAM.exe... (or --check)" >&2
    exit 2
fi
if [ -z "${VELMORA_SIGN_PFX:-}" ] || [ ! -f "$VELMORA_SIGN_PFX" ] || [ ! -r "$VELMORA_SIGN_PFX" ]; then
    echo "sign: VELMORA_SIGN_PFX must name a readable PKCS #12 file (now: \"${VELMORA_SIGN_PFX:-}\")" >&2
    exit 2
fi
if [ -z "${VELMORA_SIGN_PASSWORD+set}" ]; then
    echo "sign: VELMORA_SIGN_PASSWORD is not set (set it empty for a PKCS #12 file without a password)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The certificates of the PFX, without its key: what the signatures must lead to.
pfx_certificates() {
    openssl pkcs12 -in "$VELMORA_SIGN_PFX" -passin env:VELMORA_SIGN_PASSWORD -nokeys "$@" 2>/dev/null
}
# OpenSSL 3 reads the old ciphers that Windows' own export may use only with -legacy.
if ! pfx_certificates -out "$work/certificates.pem" && ! pfx_certificates -legacy -out "$work/certificates.pem"; then
    echo "sign: $VELMORA_SIGN_PFX cannot be opened with VELMORA_SIGN_PASSWORD: a wrong password, or not a PKCS #12 file" >&2
    exit 1
fi
if [ -n "$check_only" ]; then
    exit 0
fi
if [ -n "$describe" ]; then
    # The leaf certificate: the one the signatures name as their signer.
    (pfx_certificates -clcerts || pfx_certificates -legacy -clcerts) >"$work/signer.pem"
    x509() { openssl x509 -in "$work/signer.pem" -noout "$@"; }
    hex() { sed 's/.*=//; s/://g' | tr 'A-F' 'a-f'; }
    # Windows' Digital Signatures tab names the signer by the common name.
    echo "signer=$(x509 -subject -nameopt multiline,-esc_msb,utf8 | sed -n 's/^ *commonName *= *//p' | head -n 1)"
    echo "subject=$(x509 -subject -nameopt oneline,-esc_msb,utf8 | sed 's/^subject= *//')"
    echo "sha1=$(x509 -fingerprint -sha1 | hex)"
    echo "sha256=$(x509 -fingerprint -sha256 | hex)"
    echo "expires=$(date -u -d "$(x509 -enddate | sed 's/^notAfter=//')" '+%Y-%m-%d %H:%M UTC')"
    exit 0
fi
cp "$work/certificates.pem" "$work/authorities.pem"
if [ -f /etc/ssl/certs/ca-certificates.crt ]; then
    cat /etc/ssl/certs/ca-certificates.crt >>"$work/authorities.pem"
fi
signer=$( (pfx_certificates -clcerts || pfx_certificates -legacy -clcerts) |
         openssl x509 -noout -subject -nameopt oneline,-esc_msb 2>/dev/null | sed 's/^subject= *//') || signer="?"

timestamp=()
if [ -n "${VELMORA_SIGN_TIMESTAMP_URL:-}" ]; then
    timestamp=(-ts "$VELMORA_SIGN_TIMESTAMP_URL")
fi

for program in "$@"; do
    name=$(basename "$program" .exe)
    signed="$work/$name.signed.exe"
    if ! osslsigncode sign -pkcs12 "$VELMORA_SIGN_PFX" -readpass <(printf '%s' "$VELMORA_SIGN_PASSWORD") \
            -h sha256 -n "$name" ${timestamp[@]+"${timestamp[@]}"} \
            -in "$program" -out "$signed" >"$work/sign.log" 2>&1; then
        echo "sign: osslsigncode could not sign $program:" >&2
        sed 's/^/    /' "$work/sign.log" >&2
        if [ -n "${VELMORA_SIGN_TIMESTAMP_URL:-}" ]; then
            echo "sign: (a time stamp was asked of $VELMORA_SIGN_TIMESTAMP_URL)" >&2
        fi
        exit 1
    fi
    if ! osslsigncode verify -in "$signed" -CAfile "$work/authorities.pem" \
            -TSA-CAfile "$work/authorities.pem" >"$work/verify.log" 2>&1; then
        echo "sign: the signature of $program does not verify:" >&2
        sed 's/^/    /' "$work/verify.log" >&2
        exit 1
    fi
    chmod --reference="$program" "$signed"
    mv -f "$signed" "$program"
    echo "sign: $program signed (SHA-256${timestamp[*]:+, time-stamped}) by $signer, and verified"
done
