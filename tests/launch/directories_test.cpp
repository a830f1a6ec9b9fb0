// The program directory and the system drive: derived from the module's
// own path and the system directory, never from the command line.
#include "app/launcher_app.h"
#include "launcher/program_folders.h"
#include "stick.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

// The folder is what precedes the last real backslash, found by whole characters. For
// "E:\Velmora.exe" that is index 2, leaving "E:", so code that builds a path must add the
// backslash itself.
TEST(Directories, ProgramDirIsTheModulesFolder)
{
    struct Case { const char* module; const char* dir; };
    const Case cases[] = {
        { "E:\\Velmora.exe", "E:" },                       // drive root: no backslash left
        { "E:\\tools\\launch.exe", "E:\\tools" },
        { "E:\\工具乗\\Velmora.exe", "E:\\工具乗" },          // folder ends in 0x5C trail byte
        { "E:\\工具\\乗.exe", "E:\\工具" },                   // file name holds it
        { "E:\\a\\b\\c\\Velmora.exe", "E:\\a\\b\\c" },
        { "\\\\server\\share\\Velmora.exe", "\\\\server\\share" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(ProgramDirFromModulePath(c.module)), c.dir) << c.module;
}

// The result is the drive letter and colon without a backslash, even when the input is just a root
// such as "C:\".
TEST(Directories, SystemDriveIsTheSystemDirectorysDrive)
{
    struct Case { const char* systemDir; const char* drive; };
    const Case cases[] = {
        { "D:\\WINDOWS\\system32", "D:" },
        { "C:\\windows\\system32", "C:" },
        { "C:\\", "C:" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(SystemDriveFromSystemDir(c.systemDir)), c.drive) << c.systemDir;
}

TEST(Directories, DerivedFromTheRunningProcess)
{
    // theApp is shared by the tests in this program. The derived values are copied out and the old
    // ones put back before the first check, so a failing assertion that returns early cannot leave
    // them changed.
    CString savedDir = theApp.m_strProgramDir;
    CString savedDrive = theApp.m_strSystemDrive;
    theApp.DeriveDirectories();
    std::string dir = Bytes(theApp.m_strProgramDir);
    std::string drive = Bytes(theApp.m_strSystemDrive);
    theApp.m_strProgramDir = savedDir;
    theApp.m_strSystemDrive = savedDrive;

    EXPECT_EQ(dir, stick::TestDir());
    EXPECT_TRUE(stick::Exists(dir + "\\test_launch.exe")) << dir;

    char szSystem[MAX_PATH] = {};
    ::GetSystemDirectoryA(szSystem, MAX_PATH);
    // This has to stop the test on failure, since the next line reads the second character.
    ASSERT_EQ(drive.size(), 2u) << drive;
    EXPECT_EQ(drive[1], ':');
    EXPECT_EQ(std::string(szSystem).substr(0, 3), drive + "\\");
}

} // namespace
