# Sourced by the test, run and benchmark commands: brings the host up to date
# and configures the build folder. Expects $root and $build; then build with
#   velmora_build [TARGET...]   (all targets when none is named)
bash "$root/tools/setup-host.sh"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
velmora_build() {
    if [ $# -gt 0 ]; then
        cmake --build "$build" -j "$(nproc)" --target "$@"
    else
        cmake --build "$build" -j "$(nproc)"
    fi
}
