// Closing the real launcher: every way asks first; No leaves the window as
// it was (but for the focus mark that Alt shows), Yes ends the process, and
// a tool it started keeps running.
#include "tests/e2e/e2e_launcher.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The close box of a window, found where the window itself says it is.
bool CloseBoxPoint(HWND hWnd, POINT& pt)
{
    // Scans every second pixel from the top right corner, leftwards and then down, and takes the
    // first one the window reports as HTCLOSE. With right 800 and top 100 the scan starts at (798,
    // 102); a first hit at (794, 104) gives (792, 106). When nothing hits, pt keeps the caller's
    // value.
    RECT rc = WindowRect(hWnd);
    for (int y = rc.top + 2; y < rc.top + 40; y += 2) {
        for (int x = rc.right - 2; x > rc.right - 80; x -= 2) {
            DWORD_PTR hit = 0;
            // The window belongs to another process, so the query has a time limit; a window that
            // does not answer counts as no hit.
            if (::SendMessageTimeoutA(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                                      &hit) &&
                hit == HTCLOSE) {
                pt = { x - 2, y + 2 };  // a little inside the box
                return true;
            }
        }
    }
    return false;
}

enum class Way { Escape, CloseBox, AltF4 };

// The strings become part of the test names, where GoogleTest takes only letters, digits and
// underscores; hence AltF4 without a plus sign.
const char* WayName(Way way)
{
    switch (way) {
    case Way::Escape: return "Escape";
    case Way::CloseBox: return "CloseBox";
    case Way::AltF4: return "AltF4";
    }
    return "?";
}

void AskToClose(const Launcher& l, Way way)
{
    switch (way) {
    // The keys go to whatever window is in front: Alt+F4 would close
    // another one of the tester's, or on the desktop ask to shut down.
    case Way::Escape:
        ASSERT_TRUE(l.Activate()) << "the launcher is not in front";
        PressKeys({ VK_ESCAPE });
        break;
    case Way::AltF4:
        ASSERT_TRUE(l.Activate()) << "the launcher is not in front";
        PressKeys({ VK_MENU, VK_F4 });
        break;
    case Way::CloseBox: {
        POINT pt = {};
        ASSERT_TRUE(CloseBoxPoint(l.Window(), pt)) << "no close box";
        Click(pt);
        break;
    }
    }
}

// The confirmation, checked and answered.
void AnswerQuit(const Launcher& l, int nAnswer)
{
    DialogSeen box = WaitForDialog(l.Pid(), kAskQuitCaption, 5000);
    ASSERT_NE(box.hWnd, nullptr) << "no box captioned " << kAskQuitCaption;
    EXPECT_EQ(box.text, kAskQuit);
    EXPECT_EQ(box.hOwner, l.Window());
    EXPECT_EQ(box.visibleButtons, (std::vector<int>{ IDYES, IDNO }));
    EXPECT_EQ(box.nIcons, 1) << "the question icon";
    ASSERT_TRUE(AnswerDialog(box, nAnswer));
}

class LauncherClose : public ::testing::TestWithParam<Way>
{
protected:
    void SetUp() override
    {
        m_waiter = m_stick.PlaceTool("tools\\Waiter.exe", E2E_WAITER_EXE);
        ASSERT_FALSE(m_waiter.empty());
        ASSERT_TRUE(m_stick.WriteSetup("[Tools_1]\r\nPath=tools\\Waiter.exe\r\n"));
        m_hStop = ::CreateEventA(nullptr, TRUE, FALSE, "VelmoraE2eWaiterStop");
        const DWORD nError = ::GetLastError();
        ASSERT_NE(m_hStop, nullptr) << "the waiters' event was not made (error " << nError << ")";
        ::ResetEvent(m_hStop);
        StartLauncher(m_stick, m_launcher);
    }
    void TearDown() override
    {
        m_launcher.reset();
        // Let every waiter go, and end one that does not.
        ::SetEvent(m_hStop);
        for (const ToolRun& run : ToolRuns(m_waiter)) {
            if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, run.pid)) {
                if (::WaitForSingleObject(h, 5000) != WAIT_OBJECT_0)
                    ::TerminateProcess(h, 1);
                ::CloseHandle(h);
            }
        }
        ::CloseHandle(m_hStop);
    }

    Stick m_stick;
    std::string m_waiter;
    HANDLE m_hStop = nullptr;
    std::unique_ptr<Launcher> m_launcher;
};

TEST_P(LauncherClose, AsksFirstNoKeepsTheWindowAsItWasYesEndsTheProcessButNotItsTool)
{
    const Launcher& l = *m_launcher;
    Image before;
    ASSERT_TRUE(WaitFor([&] {
        before = l.CaptureClient();
        return Artwork().FaceDifferences(before, 7, 0) == 0;
    }, 3000)) << "the window is painted";
    RECT rcBefore = WindowRect(l.Window());

    // A tool started before closing.
    Click(l.ButtonCentre(0));
    std::vector<ToolRun> runs = WaitForToolRuns(m_waiter, 1, 10000);
    ASSERT_EQ(runs.size(), 1u);
    MoveTo(Elsewhere());

    AskToClose(l, GetParam());
    AnswerQuit(l, IDNO);
    EXPECT_TRUE(l.Running());
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(l.Window()) != FALSE; }, 2000));
    EXPECT_TRUE(::IsWindowVisible(l.Window()));
    EXPECT_EQ(WindowText(l.Window()), kTitle);
    RECT rcAfter = WindowRect(l.Window());
    EXPECT_TRUE(::EqualRect(&rcBefore, &rcAfter));
    MoveTo(Elsewhere());
    // Alt shows the keyboard cues, as in any window on Windows: after Alt+F4
    // the button that has the focus (the one clicked) shows its focus mark.
    // Nothing else changes, and without Alt nothing at all.
    const bool bCues = GetParam() == Way::AltF4;
    int nChanged = -1, nFaceChanged = -1;
    WaitFor([&] {
        Image after = l.CaptureClient();
        nFaceChanged = CountDifferences(before, 0, ButtonTop(0), after, 0, ButtonTop(0), kButtonWidth,
                                        kButtonHeight);
        nChanged = CountDifferences(before, 0, 0, after, 0, 0, before.w, before.h) - nFaceChanged;
        return nChanged == 0 && (nFaceChanged > 0) == bCues;
    }, 3000);
    EXPECT_EQ(nChanged, 0) << "pixels of the client area changed";
    if (bCues) {
        EXPECT_GT(nFaceChanged, 0) << "the focused button shows no focus mark after Alt";
    } else {
        EXPECT_EQ(nFaceChanged, 0) << "the focused button changed";
    }

    AskToClose(l, GetParam());
    AnswerQuit(l, IDYES);
    EXPECT_TRUE(l.WaitForExit(5000)) << "Yes ends the process";
    EXPECT_EQ(FindTopWindow(l.Pid(), kTitle), nullptr);

    HANDLE hTool = ::OpenProcess(SYNCHRONIZE, FALSE, runs[0].pid);
    ASSERT_NE(hTool, nullptr) << "the tool is gone";
    EXPECT_EQ(::WaitForSingleObject(hTool, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the tool ended";
    ::CloseHandle(hTool);
}

// Each way runs as a test of its own, with a new stick, launcher and waiter.
INSTANTIATE_TEST_SUITE_P(EveryWay, LauncherClose,
                         ::testing::Values(Way::Escape, Way::CloseBox, Way::AltF4),
                         [](const ::testing::TestParamInfo<Way>& info) { return WayName(info.param); });

} // namespace
} // namespace e2e
