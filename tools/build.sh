# Sourced by the test, run, benchmark and coverage commands: brings the host up
# to date and configures the build folder. Expects $root and $build, and takes
# $build_type (Release by default; Hardened and Coverage are the check builds of
# cmake/checks.cmake). Then build with
#   velmora_build [TARGET...]            (all targets when none is named)
# Another folder: velmora_configure DIR TYPE, then velmora_build_in DIR [TARGET...].
bash "$root/tools/setup-host.sh"
velmora_configure() {
    mkdir -p "$1"
    cmake -S "$root" -B "$1" -G Ninja \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
          -DCMAKE_BUILD_TYPE="$2" >/dev/null
}
velmora_build_in() {
    local dir=$1
    shift
    if [ $# -gt 0 ]; then
        cmake --build "$dir" -j "$(nproc)" --target "$@"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}
velmora_build() {
    velmora_build_in "$build" "$@"
}
velmora_configure "$build" "${build_type:-Release}"
