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
#pragma once

#include <string>

namespace testbed {

// VELMORA_SCRATCH, as host path without a trailing slash; without it (a
// test started by hand), the folder the test runs from.
std::string ScratchDir();
// ScratchDir() as a Windows path, without a trailing backslash.
std::string ScratchFolder();

// pszHostPath itself, unless it names a file of the build folder this test
// was built in (not of the suites' folders in it) and the test runs from
// another folder: then the file at the same place below that one.
std::string ProgramOfBuild(const char* pszHostPath);

} // namespace testbed
