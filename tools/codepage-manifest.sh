# Sourced by tools/test.sh: the manifest step of the UTF-8 code-page suite.
# Wine, like Windows 10, makes UTF-8 (65001) the ANSI code page of a program
# whose manifest asks for it (activeCodePage). For that suite every program
# of the build gets such a manifest in place (Utf8Manifest keeps a manifest
# the program has and adds the setting), so that the test executables and
# whatever they start run under 65001; the originals are kept aside and put
# back afterwards, also after a run that was stopped half-way.
#   velmora_utf8_programs BUILD_DIR     (Wine environment of the suite set)
#   velmora_restore_programs BUILD_DIR
velmora_utf8_programs() {
    local dir=$1 keep=$1/cp65001-originals
    local tool=$dir/tests/programs/utf8_manifest/Utf8Manifest.exe
    rm -rf "$keep"
    mkdir -p "$keep"
    local programs=() windows=()
    mapfile -t programs < <(cd "$dir" && find . -name '*.exe' -not -path './wineprefix*' \
                                 -not -path './cp65001-originals/*' -not -path './googletest/*' \
                                 -not -name Utf8Manifest.exe -printf '%P\n')
    (cd "$dir" && cp -p --parents "${programs[@]}" "$keep/")
    for p in "${programs[@]}"; do
        windows+=("Z:$(echo "$dir/$p" | tr / '\\')")
    done
    cp "$tool" "$keep/Utf8Manifest.exe"  # a copy of its own: it rewrites no file it runs from
    wine "$keep/Utf8Manifest.exe" "${windows[@]}"
}
velmora_restore_programs() {
    local dir=$1 keep=$1/cp65001-originals
    [ -d "$keep" ] || return 0
    rm -f "$keep/Utf8Manifest.exe"
    (cd "$keep" && find . -name '*.exe' -printf '%P\n') | while read -r p; do
        cp -p "$keep/$p" "$dir/$p"
    done
    rm -rf "$keep"
}
