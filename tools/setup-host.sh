#!/usr/bin/env bash
# Brings a Debian 12 machine to the state the build and the tests need:
# the mingw-w64 i686 cross toolchain with the win32 thread model (whose
# programs start on Windows XP), Wine for 32- and 64-bit prefixes (wine32 and
# wine64), a virtual X display,
# the pointer driver, screen capture, the CJK font, Wine's raster fonts (which
# a test loads for itself), the zh_CN locale and those of the code-page suites
# (en_US, zh_TW, ja_JP), Python (a build step and a test), the coverage
# report (gcovr), and what signs and checks the kit of tools/release.sh
# (osslsigncode, openssl, unzip, and 7-Zip, one of the unpackers the kit
# test reads the archive with).
# Idempotent: does nothing when everything is present.
source "$(dirname "$0")/stop-says-why.sh"

packages=(cmake ninja-build g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 wine wine32:i386 wine64
          xvfb xdotool x11-apps x11-utils imagemagick fonts-wqy-zenhei fonts-wine locales googletest
          python3 python3-pil gcovr osslsigncode openssl unzip p7zip-full)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${SUDO[@]}" dpkg --add-architecture i386
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq
    if ! "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
        echo "setup: apt-get could not install ${missing[*]}" >&2
        exit 1
    fi
fi

# zh_CN gives Wine the product's code page, 936; the others give the code
# pages of the code-page suites of tools/test.sh (1252, 950, 932).
for loc in zh_CN en_US zh_TW ja_JP; do
    if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
        echo "setup: generating the $loc.UTF-8 locale"
        if ! grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "$loc.UTF-8 UTF-8" | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
        fi
        generate=yes
    fi
done
if [ -n "${generate:-}" ]; then
    "${SUDO[@]}" locale-gen >/dev/null
fi
