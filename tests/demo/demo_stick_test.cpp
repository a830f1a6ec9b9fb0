// The demo stick's setup.ini, read as the launcher reads it, names tools
// that exist in every prefix: each configured button opens something, the
// one left out shows the error box.
#include "framework/win32.h"
#include "launcher/tool_table.h"
#include "tests/support/e2e_user.h"
#include "tests/support/program_text.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// The demo folder as a Windows path: under Wine the source tree is on Z:,
// in the test kit its copy is the kit's.
std::string DemoDir() { return e2e::NativePath(VELMORA_DEMO_DIR); }

// A value of button n as the launcher reads it, on a machine of any code page.
std::string Value(int n, const char* key)
{
    std::string ini = DemoDir() + "\\驱动和软件\\setup.ini";
    CString values[3];  // Path, Description, DefaultPath
    ToolTableFile(ini.c_str()).ReadToolValues(n, values[0], values[1], values[2]);
    const CString& value = strcmp(key, "Path") == 0 ? values[0] : strcmp(key, "Description") == 0 ? values[1] : values[2];
    return std::string(value, value.GetLength());
}

using testfiles::Exists;

std::string SystemDrive()
{
    WCHAR dir[MAX_PATH] = {};
    ::GetSystemDirectoryW(dir, MAX_PATH);
    return Gbk(dir).substr(0, 2);
}

// Where a click on button n leads: the first existing choice, or "".
std::string Target(int n)
{
    std::string defaultPath = Value(n, "DefaultPath"), path = Value(n, "Path");
    if (!defaultPath.empty() && Exists(SystemDrive() + "\\" + defaultPath))
        return SystemDrive() + "\\" + defaultPath;
    if (!path.empty() && Exists(DemoDir() + "\\" + path))
        return DemoDir() + "\\" + path;
    return "";
}

}  // namespace

TEST(DemoStick, EveryButtonButTheLastOpensSomething)
{
    ASSERT_TRUE(Exists(DemoDir() + "\\驱动和软件\\setup.ini")) << DemoDir();
    struct Case { int n; const char* opens; };
    const Case cases[] = {
        {1, "\\explorer.exe"}, {2, "\\regedit.exe"}, {3, "\\taskmgr.exe"},
        {4, "\\驱动和软件\\av-demo.bat"}, {5, "\\notepad.exe"}, {6, "\\winver.exe"},
        {7, "\\驱动和软件\\个人空间"}, {8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::string target = Target(c.n);
        std::string opens = c.opens;
        ASSERT_GE(target.size(), opens.size());
        EXPECT_EQ(opens, target.substr(target.size() - opens.size())) << target;
        EXPECT_FALSE(Value(c.n, "Description").empty());
    }
}

TEST(DemoStick, FallbackAndFolderEntriesShowBothChoices)
{
    // Button 4 names a tool the system drive lacks, so the stick's copy runs.
    EXPECT_FALSE(Value(4, "DefaultPath").empty());
    EXPECT_FALSE(Exists(SystemDrive() + "\\" + Value(4, "DefaultPath")));
    EXPECT_EQ(DemoDir() + "\\驱动和软件\\av-demo.bat", Target(4));
    // Button 7 opens a folder of the stick.
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(Wide(Target(7)).c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ::FindClose(h);
    EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    // Button 8 has neither choice.
    EXPECT_EQ("", Value(8, "DefaultPath"));
    EXPECT_EQ("", Value(8, "Path"));
}
