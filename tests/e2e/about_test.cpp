// The About box of the real launcher, opened from its system menu with the
// keyboard: its texts, its place, its modality, and every way of closing it
// back to an unchanged launcher.
#include "tests/e2e/e2e_launcher.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace e2e {
namespace {

// Starts the launcher from a temporary stick, opens its About box with key presses and inspects it
// from the test's own process. Open turns the keystrokes into a DialogSeen, which the test checks
// against the launcher's window and then closes, in a different way on each round. One launcher
// process serves all the rounds, so each closing must leave it ready for the next Open. The
// launcher's rectangle before the first round and the texts of that round are the reference for
// the later ones.
const char kAboutTitle[] = "关于 Kestrin移动存储安全程序";

enum class Closing { OkButton, Escape, CloseBox };

class AboutBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartLauncher(m_stick, m_launcher);
    }
    void TearDown() override { m_launcher.reset(); }

    // Alt+Space opens the system menu; Up from its first item wraps to the
    // last one, the About entry; Enter chooses it. The keys go to whatever
    // window is in front: they are pressed only while the launcher is (on a
    // tester's Windows the last item of another window's system menu is
    // Close), and the menu they choose from must be the launcher's own.
    DialogSeen Open()
    {
        if (!m_launcher->Activate())
            return DialogSeen();
        PressKeys({ VK_MENU, VK_SPACE });
        const DWORD pid = m_launcher->Pid();
        bool bMenu = WaitFor([pid] {
            for (HWND hWnd : VisibleTopWindows()) {
                char szClass[16] = {};
                ::GetClassNameA(hWnd, szClass, sizeof(szClass));
                DWORD owner = 0;
                ::GetWindowThreadProcessId(hWnd, &owner);
                if (strcmp(szClass, "#32768") == 0 && owner == pid)
                    return true;
            }
            return false;
        }, 3000);
        if (!bMenu)
            return DialogSeen();
        PressKeys({ VK_UP });
        PressKeys({ VK_RETURN });
        return WaitForDialog(m_launcher->Pid(), kAboutTitle, 5000);
    }

    Stick m_stick;
    std::unique_ptr<Launcher> m_launcher;
};

TEST_F(AboutBox, ShowsTheSameTextsEachTimeAndEveryWayOfClosingReturnsToTheLauncher)
{
    const Launcher& l = *m_launcher;
    const RECT rcLauncherAtStart = WindowRect(l.Window());
    std::vector<std::string> firstTexts;
    for (Closing closing : { Closing::OkButton, Closing::Escape, Closing::CloseBox }) {
        SCOPED_TRACE(static_cast<int>(closing));
        DialogSeen about = Open();
        ASSERT_NE(about.hWnd, nullptr) << "no About box";
        EXPECT_EQ(about.hOwner, l.Window());
        EXPECT_FALSE(::IsWindowEnabled(l.Window())) << "the box is modal";
        // Centred on the launcher, which stays where it was.
        const RECT rcBox = WindowRect(about.hWnd), rcLauncher = WindowRect(l.Window());
        EXPECT_LE(abs((rcBox.left + rcBox.right) - (rcLauncher.left + rcLauncher.right)), 2);
        EXPECT_LE(abs((rcBox.top + rcBox.bottom) - (rcLauncher.top + rcLauncher.bottom)), 2);
        EXPECT_TRUE(::EqualRect(&rcLauncher, &rcLauncherAtStart));
        EXPECT_EQ(about.visibleButtons, std::vector<int>{ IDOK });
        EXPECT_EQ(WindowText(::GetDlgItem(about.hWnd, IDOK)), "确定");
        // The icon, then product line, rights line, version and credits line.
        EXPECT_EQ(about.nIcons, 1);
        ASSERT_EQ(about.statics.size(), 4u);
        EXPECT_EQ(about.statics[0], "Kestrin 移动存储安全程序");
        EXPECT_FALSE(about.statics[1].empty()) << "rights line";
        EXPECT_EQ(about.statics[2], "程序版本：1.1.0.906");
        EXPECT_FALSE(about.statics[3].empty()) << "credits line";
        if (firstTexts.empty())
            firstTexts = about.statics;
        EXPECT_EQ(about.statics, firstTexts) << "a later opening shows the same";

        switch (closing) {
        case Closing::OkButton:
            ASSERT_TRUE(AnswerDialog(about, IDOK));
            break;
        case Closing::Escape:
            ::SetForegroundWindow(about.hWnd);
            ASSERT_TRUE(WaitFor([&] { return ::GetForegroundWindow() == about.hWnd; }, 2000))
                << "the box is not in front: Escape would go to another window";
            PressKeys({ VK_ESCAPE });
            break;
        case Closing::CloseBox: {
            RECT rc = WindowRect(about.hWnd);
            POINT pt = {};
            bool bFound = false;
            for (int y = rc.top + 4; y < rc.top + 40 && !bFound; y += 2)
                for (int x = rc.right - 3; x > rc.right - 60 && !bFound; x -= 2) {
                    DWORD_PTR hit = 0;
                    if (::SendMessageTimeoutA(about.hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y),
                                              SMTO_ABORTIFHUNG, 2000, &hit) && hit == HTCLOSE) {
                        pt = { x - 2, y + 2 };
                        bFound = true;
                    }
                }
            ASSERT_TRUE(bFound) << "no close box";
            Click(pt);
            break;
        }
        }
        EXPECT_TRUE(WaitFor([&] { return !::IsWindow(about.hWnd); }, 5000)) << "the box stays";
        EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(l.Window()) != FALSE; }, 2000));
        EXPECT_TRUE(l.Running());
        EXPECT_TRUE(::IsWindowVisible(l.Window()));
        EXPECT_EQ(FindTopWindow(l.Pid(), kAskQuitCaption), nullptr) << "closing the box asked to quit";
    }
}

} // namespace
} // namespace e2e
