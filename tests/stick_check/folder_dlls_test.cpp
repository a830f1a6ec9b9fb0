// StickCheck on a stick whose launcher folder holds DLLs: each one beside
// Velmora.exe is a finding that names it, hidden or not; DLLs in the tools'
// folders, folders named like a DLL and names that only begin like one are
// not.
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> DllFindings(const sc::CheckRun& run)
{
    std::vector<std::string> found;
    for (const std::string& finding : run.Findings())
        if (finding.find("DLL 文件") != std::string::npos)
            found.push_back(finding);
    return found;
}

TEST(StickCheckFolderDlls, EachDllBesideTheLauncherIsAFindingAndToolFoldersStayQuiet)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    std::string ini;
    for (int n = 1; n <= 8; ++n)
        ini += "[Tools_" + std::to_string(n) + "]\r\nPath=tools\\a.exe\r\n";
    ASSERT_TRUE(stick.WriteSetup(ini));

    // Quiet: a tool's own DLL, a folder named like a DLL, a longer extension.
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\tools\\helper.dll", "MZ"));
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\" + sc::kToolFolder + "\\driver.dll", "MZ"));
    ASSERT_TRUE(testfiles::MakeDirs(stick.Dir() + "\\plugins.dll"));
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\notes.dllx", "text"));
    const sc::CheckRun quiet = stick.Check();
    EXPECT_EQ(quiet.nExit, 0u) << quiet.out;
    EXPECT_TRUE(DllFindings(quiet).empty()) << quiet.out;

    // Beside the launcher: one finding each, in the order of their names,
    // a hidden one said to be hidden.
    const std::string version = stick.Dir() + "\\version.dll";
    const std::string theme = stick.Dir() + "\\UXTHEME.DLL";
    ASSERT_TRUE(testfiles::WriteBytes(version, "MZ"));
    ASSERT_TRUE(testfiles::WriteBytes(theme, "MZ"));
    ASSERT_TRUE(::SetFileAttributesW(CWideText(theme.c_str()), FILE_ATTRIBUTE_HIDDEN));
    const sc::CheckRun planted = stick.Check();
    EXPECT_EQ(planted.nExit, 1u) << planted.out;
    const std::vector<std::string> findings = DllFindings(planted);
    ASSERT_EQ(findings.size(), 2u) << planted.out;
    EXPECT_NE(findings[0].find(theme), std::string::npos) << findings[0];
    EXPECT_NE(findings[0].find("隐藏文件"), std::string::npos) << findings[0];
    EXPECT_NE(findings[1].find(version), std::string::npos) << findings[1];
    EXPECT_EQ(findings[1].find("隐藏文件"), std::string::npos) << findings[1];
    for (const std::string& finding : findings) {
        EXPECT_NE(finding.find("Windows 可能会把这个名字的文件载入"), std::string::npos) << finding;
        EXPECT_NE(finding.find("除非是您有意放在这里的，它不属于这里"), std::string::npos) << finding;
    }
    for (const char* quietName : { "helper.dll", "driver.dll", "plugins.dll", "notes.dllx" })
        EXPECT_EQ(planted.out.find(quietName), std::string::npos) << quietName << " in:\n" << planted.out;
    ::SetFileAttributesW(CWideText(theme.c_str()), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
