// What the test command gives each suite, and where a test finds it
// (tools/test.sh runs every suite in a folder of its own, BUILD/suites/NAME):
//   testbed::ScratchDir()       host folder for the files a test writes beside
//                               the prefix (screenshots, results of host programs)
//   testbed::ScratchFolder()    the same as a Windows path (Z:\...), for the
//                               files a test writes through Win32 outside its
//                               prefix: never the build folder, which the
//                               suites side by side share
//   testbed::ProgramOfBuild(p)  host path p, compiled in, of a file of the build,
//                               in the folder this test runs from
// A suite may run the build's programs from a copy of its own (the UTF-8
// suite gives each program a manifest there); the test executables run from
// the copy's root, so a file of the build is the one at the same place below
// the folder of the running test. e2e::NativePath takes paths through it.
//
// The same tests also run from the test kit on a Windows of any kind
// (tools/make-test-kit.py, RunTests.exe), where nothing of Linux is:
//   testbed::FromKit()       the test runs from an unpacked test kit
//   testbed::OnWine()        the system is Wine (ntdll exports wine_get_version)
//   testbed::HasLinuxSide()  the host's programs, folders and the test
//                            command's prefix are there: under Wine, not from a kit
//   TESTBED_NEEDS_LINUX_SIDE(why)  skips a test that needs them, saying why
//   TESTBED_NEEDS_WINE(why)  skips a test that changes what only Wine lets
//                            a test change (a system file, a DLL's load order)
// In the kit the build's files lie below the kit's root as they lie below
// the build folder, the source tree's below its folder "source", and the
// scratch folder is the kit's "scratch".
#pragma once

#include <string>

namespace testbed {

// VELMORA_SCRATCH, as host path without a trailing slash; without it (a
// test started by hand), the folder the test runs from; in a kit, its
// folder "scratch".
std::string ScratchDir();
// ScratchDir() as a Windows path, without a trailing backslash.
std::string ScratchFolder();

// pszHostPath itself, unless it names a file of the build folder this test
// was built in (not of the suites' folders in it) and the test runs from
// another folder: then the file at the same place below that one. In a
// kit, a file of the build or the source tree is the kit's copy.
std::string ProgramOfBuild(const char* pszHostPath);

bool FromKit();
bool OnWine();
bool HasLinuxSide();

} // namespace testbed

#define TESTBED_NEEDS_LINUX_SIDE(why)                                                              \
    do {                                                                                           \
        if (!testbed::HasLinuxSide())                                                              \
            GTEST_SKIP() << "needs the Linux side of the test bed (" << (why) << "), which the "   \
                         << "test kit does not have";                                              \
    } while (0)

#define TESTBED_NEEDS_WINE(why)                                                                    \
    do {                                                                                           \
        if (!testbed::OnWine())                                                                    \
            GTEST_SKIP() << "only under Wine: " << (why);                                          \
    } while (0)
