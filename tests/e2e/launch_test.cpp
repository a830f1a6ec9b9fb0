// Clicking the buttons of the real launcher: a configured button starts its
// tool in the tool's own folder without arguments, an unconfigured one
// says so; Enter and F1 do nothing.
#include "tests/e2e/e2e_launcher.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {
namespace {

class LauncherClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file of Tools_2 is named with a GBK trail byte 0x5C (乗 is
        // 81 5C): its working directory must not be cut inside the name.
        m_tool = m_stick.PlaceTool("tools\\Marker.exe", E2E_MARKER_EXE);
        m_gbkTool = m_stick.PlaceTool("工具\\乗.exe", E2E_MARKER_EXE);
        ASSERT_FALSE(m_tool.empty());
        ASSERT_FALSE(m_gbkTool.empty());
        ASSERT_TRUE(m_stick.WriteSetup("[Tools_1]\r\nPath=tools\\Marker.exe\r\n"
                                       "Description=备份\r\n"
                                       "[Tools_2]\r\nPath=工具\\乗.exe\r\n"
                                       "[Tools_4]\r\nPath=tools\\Missing.exe\r\n"));
        StartLauncher(m_stick, m_launcher);
    }
    void TearDown() override { m_launcher.reset(); }

    // The launcher is still there, usable and unchanged in place.
    void ExpectWindowStays()
    {
        const Launcher& l = *m_launcher;
        EXPECT_TRUE(l.Running());
        EXPECT_TRUE(::IsWindowVisible(l.Window()));
        EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(l.Window()) != FALSE; }, 2000));
        RECT rc = WindowRect(l.Window());
        EXPECT_EQ(rc.right - rc.left, 800);
        for (int nID : { IDOK, IDCANCEL, 1008 })
            EXPECT_FALSE(::IsWindowVisible(l.Item(nID))) << "control " << nID << " showed";
    }

    Stick m_stick;
    std::string m_tool;
    std::string m_gbkTool;
    std::unique_ptr<Launcher> m_launcher;
};

TEST_F(LauncherClicks, ConfiguredButtonStartsItsToolInItsFolderWithoutArgumentsEachTime)
{
    struct Case
    {
        int k;
        const std::string* pTool;
        std::string dir;
    };
    for (const Case& c : { Case{ 0, &m_tool, m_stick.Dir() + "\\tools" },
                           Case{ 1, &m_gbkTool, m_stick.Dir() + "\\工具" } }) {
        SCOPED_TRACE(*c.pTool);
        Click(m_launcher->ButtonCentre(c.k));
        std::vector<ToolRun> runs = WaitForToolRuns(*c.pTool, 1, 10000);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].dir, c.dir);
        EXPECT_EQ(runs[0].Arguments(), "") << runs[0].cmdLine;
        EXPECT_EQ(FindTopWindow(m_launcher->Pid(), kNotFoundCaption), nullptr);
    }
    // A second click starts a second copy.
    Click(m_launcher->ButtonCentre(0));
    std::vector<ToolRun> runs = WaitForToolRuns(m_tool, 2, 10000);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].pid, runs[1].pid);
    ExpectWindowStays();
}

TEST_F(LauncherClicks, UnconfiguredOrMissingToolShowsTheErrorBoxAndTheWindowStays)
{
    // Tools_3 is absent, Tools_4 names a file that does not exist.
    for (int k : { 2, 3, 2 }) {
        SCOPED_TRACE(kFirstButton + k);
        Click(m_launcher->ButtonCentre(k));
        DialogSeen box = WaitForDialog(m_launcher->Pid(), kNotFoundCaption, 5000);
        ASSERT_NE(box.hWnd, nullptr) << "no box captioned " << kNotFoundCaption;
        EXPECT_EQ(box.text, kNotFound);
        EXPECT_EQ(box.hOwner, m_launcher->Window());
        EXPECT_EQ(box.visibleButtons, std::vector<int>{ IDOK });
        EXPECT_EQ(box.nIcons, 1) << "the error icon";
        EXPECT_FALSE(::IsWindowEnabled(m_launcher->Window())) << "the box is modal";
        ASSERT_TRUE(AnswerDialog(box, IDOK));
        ExpectWindowStays();
    }
    EXPECT_TRUE(ToolRuns(m_tool).empty());
}

TEST_F(LauncherClicks, EnterAndF1DoNothing)
{
    const Launcher& l = *m_launcher;
    ASSERT_TRUE(l.Activate());
    // The focus is on the first button, which Enter must not click.
    ASSERT_EQ(l.Focus(), l.Item(kFirstButton));
    Image before = l.CaptureClient();
    std::vector<HWND> windowsBefore = VisibleTopWindows();

    PressKeys({ VK_RETURN });
    PressKeys({ VK_F1 });
    // A box or a help program would have come while the keys were handled.
    ASSERT_TRUE(InputHandled(l, Artwork())) << "the launcher does not answer the pointer after the keys";
    std::vector<HWND> appeared;
    for (HWND hWnd : VisibleTopWindows())
        if (std::find(windowsBefore.begin(), windowsBefore.end(), hWnd) == windowsBefore.end())
            appeared.push_back(hWnd);
    EXPECT_TRUE(appeared.empty()) << "a window appeared: \"" << WindowText(appeared[0]) << "\"";
    EXPECT_TRUE(ChildProcesses(l.Pid()).empty()) << "the launcher started a program";
    EXPECT_TRUE(NothingStarted({ m_tool, m_gbkTool }, l.Pid())) << "Enter clicked the focused button";
    ExpectWindowStays();
    EXPECT_EQ(::GetForegroundWindow(), l.Window());
    EXPECT_EQ(CountDifferences(before, 0, 0, l.CaptureClient(), 0, 0, before.w, before.h), 0);
}

} // namespace
} // namespace e2e
