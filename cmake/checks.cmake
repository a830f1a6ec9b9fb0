# How every build guards the program, and the two check builds beside the
# release build (chosen by CMAKE_BUILD_TYPE):
#
#   Release   what ships (tools/test.sh builds it into build/).
#   Hardened  the same code with undefined-behaviour checks that need no runtime:
#             a failed check executes an illegal instruction, which ends the
#             process and fails its test. The C++ library's assertions and our
#             own are on, and line tables let Wine's crash report name the line.
#             tools/test.sh runs the whole suite on it too (build-hardened/).
#   Coverage  gcov counters, unoptimised so that counts map to lines
#             (tools/coverage.sh, build-coverage/).
#
# Every build, the shipped one included, has the stack protector and the
# fortified string functions. Their support code comes from the compiler's
# libssp, linked statically like the C and C++ runtimes, so the program still
# needs only the system's DLLs (its guard is seeded through ADVAPI32). The
# image may be loaded at any base and keeps its data non-executable (ASLR, DEP);
# current binutils do this by default, the options keep it so everywhere.

add_compile_options(
    $<$<COMPILE_LANGUAGE:C,CXX>:-fstack-protector-strong>
    $<$<COMPILE_LANGUAGE:C,CXX>:-D_FORTIFY_SOURCE=2>)
# The option at link time makes the compiler driver add libssp.
add_link_options(-fstack-protector-strong LINKER:--dynamicbase LINKER:--nxcompat)

# CMake makes empty cached flags for a build type it does not know: these are set here.
foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_HARDENED "-O3 -g1 -gdwarf-4")  # no NDEBUG: assertions stay on
    set(CMAKE_${lang}_FLAGS_COVERAGE "-O0 -DNDEBUG")
endforeach()
foreach(kind EXE SHARED)
    set(CMAKE_${kind}_LINKER_FLAGS_COVERAGE "--coverage")
endforeach()

# Only at compile time: in trap mode the checks need no library, and naming the
# sanitizer to the linker would make it look for one that mingw does not have.
add_compile_options(
    "$<$<AND:$<CONFIG:Hardened>,$<COMPILE_LANGUAGE:C,CXX>>:-fsanitize=undefined;-fsanitize-undefined-trap-on-error>"
    $<$<AND:$<CONFIG:Hardened>,$<COMPILE_LANGUAGE:CXX>>:-D_GLIBCXX_ASSERTIONS>
    # With the checks inlined, GCC 12 takes a std::string assigned from a literal
    # for an overlapping copy of 2 GB (a known false report).
    $<$<AND:$<CONFIG:Hardened>,$<COMPILE_LANGUAGE:CXX>>:-Wno-restrict>
    $<$<AND:$<CONFIG:Coverage>,$<COMPILE_LANGUAGE:C,CXX>>:--coverage>)
