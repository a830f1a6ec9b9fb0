# Sourced by tools/test.sh: the manifest step of the UTF-8 code-page suite.
# Wine, like Windows 10, makes UTF-8 (65001) the ANSI code page of a program
# whose manifest asks for it (activeCodePage). For that suite every program
# of the build gets such a manifest (Utf8Manifest keeps a manifest the
# program has and adds the setting), so that the test executables and
# whatever they start run under 65001. The programs rewritten are a copy of
# the build's, the suite's own, so that the other suites can run the build's
# programs at the same time.
#   velmora_copy_build BUILD_DIR COPY    what the tests of the build run, in COPY
#   velmora_utf8_programs DIR            every program of DIR gets the manifest, in place
#                                        (Wine environment of the suite set)
#   velmora_restore_programs BUILD_DIR   puts back programs that a run stopped half-way
#                                        left rewritten in the build itself (the command
#                                        did that before the copy)
velmora_copy_build() {
    local from=$1 to=$2
    rm -rf "$to"
    mkdir -p "$to"
    # Everything but the build system's own files and what the suites made.
    (cd "$from" && find . \( -name CMakeFiles -o -name 'wineprefix*' -o -path ./suites \
                             -o -path ./Testing -o -path ./cp65001-originals \) -prune \
                          -o -type f -printf '%P\n' |
                   grep -v -e '\.a$' -e '^\.ninja_' -e '^build\.ninja$' -e '^CMakeCache\.txt$' |
                   xargs -d '\n' cp -p --parents -t "$to")
    # CTest's lists name the programs by the build's path: let them name the copy's.
    FROM=$from TO=$to find "$to" -name CTestTestfile.cmake \
        -exec perl -pi -e 's/"\Q$ENV{FROM}\E(?=["\/])/"$ENV{TO}/g' {} +
}
velmora_utf8_programs() {
    local dir=$1
    local tool=tests/programs/utf8_manifest/Utf8Manifest.exe
    local programs=() windows=()
    mapfile -t programs < <(cd "$dir" && find . -name '*.exe' -not -path "./$tool" -printf '%P\n')
    for p in "${programs[@]}"; do
        windows+=("Z:$(echo "$dir/$p" | tr / '\\')")
    done
    wine "$dir/$tool" "${windows[@]}"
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
