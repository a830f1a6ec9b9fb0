// Keyboard cues: the modal loop of a dialog notes the keys with which
// Windows shows them (Tab, Shift+Tab, the arrow keys, Alt) and marks that
// dialog alone; other keys leave it unmarked, and every window starts so.
// Real keys reach a real dialog on the display.
#include "tests/support/fw_test_support.h"
#include "tests/support/user_input.h"
#include "framework/framework.h"
#include "framework/keyboard_cues.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Types its keys as it opens (pressed in order, released in reverse), and
// ends once the last release has come through its loop.
class CueDialog : public CDialog
{
public:
    explicit CueDialog(const std::vector<WORD>& keys)
        : CDialog(UINT(0)),
          m_template(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 20, 20, 160, 60,
                     L"cue dialog"),
          m_keys(keys)
    {
        for (WORD n = 0; n < 3; ++n)
            m_template.AddControl(0x0080, static_cast<WORD>(10 + n), BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
                                  5 + 50 * n, 20, 45, 14, L"b");
        InitModalIndirect(m_template.Get());
    }

    BOOL m_bShownAtStart = TRUE;
    BOOL m_bShownAtEnd = FALSE;
    bool m_bKeysArrived = false;
    bool m_bInFront = false;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if ((pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP) && pMsg->wParam == m_keys.front())
            m_bKeysArrived = true;
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_bShownAtStart = AfxKeyboardCuesShown(m_hWnd);
        // The keys go to the window in front: pressed only while this one is
        // (Alt+Shift would switch another window's keyboard layout).
        ::SetForegroundWindow(m_hWnd);
        m_bInFront = ::GetForegroundWindow() == m_hWnd;
        ::SetTimer(m_hWnd, 1, 20, nullptr);
        if (!m_bInFront)
            return TRUE;
        std::vector<INPUT> inputs;
        for (WORD vk : m_keys)
            inputs.push_back(KeyInput(vk, false));
        for (auto it = m_keys.rbegin(); it != m_keys.rend(); ++it)
            inputs.push_back(KeyInput(*it, true));
        ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        return TRUE;
    }

    void OnTick()
    {
        // Timers come after the input that is waiting: the keys have been
        // looked at by the time their release is seen.
        if (m_bKeysArrived || !m_bInFront || ++m_nTicks > 250) {
            m_bShownAtEnd = AfxKeyboardCuesShown(m_hWnd);
            EndDialog(IDOK);
        }
    }

    DECLARE_MESSAGE_MAP()

private:
    FwDialogTemplate m_template;
    std::vector<WORD> m_keys;
    int m_nTicks = 0;
};
BEGIN_MESSAGE_MAP(CueDialog, CDialog)
    ON_WND_MSG(WM_TIMER, [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& r) {
        static_cast<ThisClass*>(pWnd)->OnTick(); r = 0; return true; })
END_MESSAGE_MAP()

TEST(KeyboardCues, KeysThatMoveTheFocusOrAltShowThemInTheirDialogOnly)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 400, 20, 100, 50, nullptr, nullptr));
    struct Case
    {
        const char* name;
        std::vector<WORD> keys;
        BOOL bShows;
    };
    const Case cases[] = {
        { "a letter", { 'A' }, FALSE },
        { "Shift", { VK_SHIFT }, FALSE },
        { "Ctrl+letter", { VK_CONTROL, 'C' }, FALSE },
        { "Tab", { VK_TAB }, TRUE },
        { "Shift+Tab", { VK_SHIFT, VK_TAB }, TRUE },
        { "Down", { VK_DOWN }, TRUE },
        { "Left", { VK_LEFT }, TRUE },
        // Alt with Shift: Alt alone would open the system menu.
        { "Alt", { VK_MENU, VK_SHIFT }, TRUE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueDialog dlg(c.keys);
        EXPECT_EQ(IDOK, dlg.DoModal());
        ASSERT_TRUE(dlg.m_bInFront) << "the dialog did not come to the front: no keys were pressed";
        EXPECT_TRUE(dlg.m_bKeysArrived) << "the keys never reached the dialog";
        EXPECT_FALSE(dlg.m_bShownAtStart) << "a new window starts without cues";
        EXPECT_EQ(c.bShows, dlg.m_bShownAtEnd);
        EXPECT_FALSE(AfxKeyboardCuesShown(other.GetSafeHwnd())) << "another window was marked";
    }
    other.DestroyWindow();
}

// The user's setting "always show keyboard cues" marks every window at once.
TEST(KeyboardCues, TheUsersSettingShowsThemEverywhere)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "window", WS_POPUP | WS_VISIBLE, 400, 20, 100, 50, nullptr, nullptr));
    ASSERT_FALSE(AfxKeyboardCuesShown(window.GetSafeHwnd()));
    {
        ScopedKeyboardCuesSetting always(TRUE);
        EXPECT_TRUE(AfxKeyboardCuesShown(window.GetSafeHwnd()));
    }
    EXPECT_FALSE(AfxKeyboardCuesShown(window.GetSafeHwnd()));
    window.DestroyWindow();
}

}  // namespace
