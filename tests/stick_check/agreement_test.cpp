// What StickCheck says each button opens is what the real launcher opens
// when that button is clicked, on a stick in a folder and on a stick in the
// root of drive E:: tools on the system drive and on the stick, shortcuts
// with and without a working directory, a forward slash, and, on 64-bit
// Windows, the folders a 32-bit program sees there.
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

const std::string kSystemFolder = "C:\\Program Files\\StickCheckAgree";
const std::string kX86Folder = "C:\\Program Files (x86)\\StickCheckAgree";

// Button n: its section, and where the click must lead (relative to the
// stick, or absolute with a leading drive); "" for the error box. A
// shortcut names its target; a dir of "*" is the launcher's own current
// folder.
struct Button
{
    int n;
    std::string section;
    std::string opens;
    std::string dir;
    std::string target = "";  // a shortcut's target, where the tool runs from
    std::string log = "";     // where its log is, when not beside it
};

enum StickKind { PLAIN, LINKS, WOW64 };

std::string WindowsFolder()
{
    WCHAR wsz[MAX_PATH] = {};
    ::GetWindowsDirectoryW(wsz, MAX_PATH);
    return std::string(TextFromWide(wsz));
}

std::vector<Button> ButtonsOf(StickKind kind)
{
    switch (kind) {
    case PLAIN:
        return {
            { 1, "Path=tools\\a.exe", "tools\\a.exe", "tools" },
            // The system's copy comes first, even when the stick has its own.
            { 2, "DefaultPath=Program Files\\StickCheckAgree\\run.exe\r\nPath=tools\\b.exe",
              kSystemFolder + "\\run.exe", kSystemFolder },
            { 3, "DefaultPath=Program Files\\StickCheckAgree\\missing.exe\r\nPath=tools\\c.exe", "tools\\c.exe", "tools" },
            { 4, "Path=工具乗\\乗.exe", "工具乗\\乗.exe", "工具乗" },
            { 5, "Path=root.exe", "root.exe", "" },
            { 6, "Path=tools\\missing.exe", "", "" },
            { 7, "Description=没有配置", "", "" },
            { 8, "DefaultPath=Program Files\\StickCheckAgree\\*.exe", "", "" },
        };
    case LINKS:
        return {
            // A shortcut runs its target in the working directory it gives.
            { 1, "Path=links\\with-dir.lnk", "links\\with-dir.lnk", "tools", "tools\\a.exe" },
            // Without one, in the launcher's current folder.
            { 2, "Path=links\\no-dir.lnk", "links\\no-dir.lnk", "*", "tools\\b.exe" },
            // The working directory is cut at the last backslash.
            { 3, "Path=tools/c.exe", "tools/c.exe", "" },
            { 4, "Path=links\\system.lnk", "links\\system.lnk", "*", kSystemFolder + "\\run.exe" },
            { 5, "Description=没有配置", "", "" },
            { 6, "Description=没有配置", "", "" },
            { 7, "Description=没有配置", "", "" },
            { 8, "Description=没有配置", "", "" },
        };
    case WOW64: {
        const std::string windows = WindowsFolder();
        const std::string rel = windows.substr(3);
        return {
            // Only in the 64-bit System32: the 32-bit launcher looks in SysWOW64.
            { 1, "DefaultPath=" + rel + "\\System32\\stickcheck-agree64.exe", "", "" },
            // The mend: Sysnative reaches the 64-bit folder. The marker, a
            // 32-bit program, writes its log through System32, which is
            // SysWOW64 for it as for this test.
            { 2, "DefaultPath=" + rel + "\\Sysnative\\stickcheck-agree64.exe",
              windows + "\\Sysnative\\stickcheck-agree64.exe", windows + "\\Sysnative", "",
              windows + "\\System32\\stickcheck-agree64.exe" },
            { 3, "DefaultPath=Program Files (x86)\\StickCheckAgree\\run.exe", kX86Folder + "\\run.exe", kX86Folder },
            { 4, "DefaultPath=Program Files\\StickCheckAgree\\x86only.exe\r\nPath=tools\\a.exe", "tools\\a.exe", "tools" },
            { 5, "Description=没有配置", "", "" },
            { 6, "Description=没有配置", "", "" },
            { 7, "Description=没有配置", "", "" },
            { 8, "Description=没有配置", "", "" },
        };
    }
    }
    return {};
}

bool IsAbsolute(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

std::string Resolve(const std::string& stick, const std::string& rel)
{
    if (IsAbsolute(rel))
        return rel;
    if (rel.empty())  // the stick's own folder; a drive's root is E:\ .
        return stick.size() == 2 ? stick + "\\" : stick;
    return stick + "\\" + rel;
}

class Agreement : public ::testing::TestWithParam<std::tuple<const char*, StickKind>>
{
protected:
    void SetUp() override
    {
        for (const std::string& folder : { kSystemFolder, kX86Folder })
            testfiles::RemoveTree(folder);
        ASSERT_TRUE(testfiles::MakeDirs(kSystemFolder));
        ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), kSystemFolder + "\\run.exe"));
        ::DeleteFileW(CWideText((kSystemFolder + "\\run.exe.log").c_str()));
        if (std::get<1>(GetParam()) == WOW64) {
            if (!sc::UnderWow64())
                GTEST_SKIP() << "not under WoW64: 32-bit Windows has no SysWOW64, Sysnative or Program Files (x86)";
            ASSERT_TRUE(testfiles::MakeDirs(kX86Folder));
            ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), kX86Folder + "\\run.exe"));
            ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), kX86Folder + "\\x86only.exe"));
            // Written through Sysnative: the file lands in the 64-bit System32 only.
            m_only64 = WindowsFolder() + "\\Sysnative\\stickcheck-agree64.exe";
            ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), m_only64));
            ::DeleteFileW(CWideText((m_only64 + ".log").c_str()));
            ::DeleteFileW(CWideText((WindowsFolder() + "\\System32\\stickcheck-agree64.exe.log").c_str()));
        }
    }
    void TearDown() override
    {
        testfiles::RemoveTree(kSystemFolder);
        testfiles::RemoveTree(kX86Folder);
        if (!m_only64.empty()) {
            ::DeleteFileW(CWideText(m_only64.c_str()));
            ::DeleteFileW(CWideText((m_only64 + ".log").c_str()));
            ::DeleteFileW(CWideText((WindowsFolder() + "\\System32\\stickcheck-agree64.exe.log").c_str()));
        }
    }

    std::string m_only64;
};

TEST_P(Agreement, CheckSaysWhatTheLauncherOpens)
{
    const StickKind kind = std::get<1>(GetParam());
    sc::StickFolder stick(std::get<0>(GetParam()));
    ASSERT_TRUE(stick.PlacePrograms());
    const std::vector<Button> buttons = ButtonsOf(kind);
    std::string ini;
    for (const Button& b : buttons) {
        ini += "[Tools_" + std::to_string(b.n) + "]\r\n" + b.section + "\r\n";
        const std::string& tool = b.target.empty() ? b.opens : b.target;
        if (!tool.empty() && !IsAbsolute(tool)) {
            ASSERT_FALSE(stick.PlaceMarker(tool).empty());
        }
    }
    ASSERT_FALSE(stick.PlaceMarker("tools\\b.exe").empty());
    if (kind == LINKS) {
        ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\with-dir.lnk", stick.Dir() + "\\tools\\a.exe",
                                     stick.Dir() + "\\tools"));
        ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\no-dir.lnk", stick.Dir() + "\\tools\\b.exe", ""));
        ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\system.lnk", kSystemFolder + "\\run.exe", ""));
    }
    ASSERT_TRUE(stick.WriteSetup(ini));

    sc::CheckRun run = stick.Check("", true);
    // Started as Explorer starts a program: in its own folder.
    const std::string launcherDir = stick.Dir().size() == 2 ? stick.Dir() + "\\" : stick.Dir();
    sc::LauncherRun launcher(stick.Dir() + "\\Velmora.exe", launcherDir);
    ASSERT_NE(launcher.Window(), nullptr);
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.n);
        sc::RowTarget said = sc::TargetOfRow(run.Row(b.n));
        launcher.Click(b.n);
        if (b.opens.empty()) {
            EXPECT_TRUE(said.bBox) << run.Row(b.n);
            EXPECT_EQ(launcher.AnswerBox(5000), sc::kNotFound);
            continue;
        }
        EXPECT_EQ(said.file, Resolve(stick.Dir(), b.opens)) << run.Row(b.n);
        const std::string ran = Resolve(stick.Dir(), b.target.empty() ? b.opens : b.target);
        if (!b.target.empty()) {
            EXPECT_EQ(said.linkTarget, ran) << run.Row(b.n);
        }
        std::vector<testfiles::ToolRun> runs = testfiles::WaitForToolRuns(b.log.empty() ? ran : b.log, 1);
        ASSERT_EQ(runs.size(), 1u) << ran;
        if (b.dir == "*") {
            EXPECT_TRUE(said.bLauncherDir) << run.Row(b.n);
            EXPECT_EQ(runs[0].dir, launcherDir);
        } else {
            EXPECT_EQ(said.dir, Resolve(stick.Dir(), b.dir)) << run.Row(b.n);
            EXPECT_EQ(runs[0].dir, said.dir);
        }
        EXPECT_FALSE(launcher.BoxShown());
    }
    if (kind == PLAIN) {
        // The stick's copy of button 2 never ran: the system's came first.
        EXPECT_TRUE(testfiles::ToolRuns(stick.Dir() + "\\tools\\b.exe").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, Agreement,
                         ::testing::Combine(::testing::Values("", "E:"), ::testing::Values(PLAIN, LINKS, WOW64)));

} // namespace
