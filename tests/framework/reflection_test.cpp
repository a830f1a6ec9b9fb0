// Reflection: WM_DRAWITEM to the child named by hwndItem, WM_COMMAND
// notifications to the child that sent them, on real controls.
#include "tests/framework/recording_window.h"
#include "tests/support/fw_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each handler appends its own word, so one string comparison shows which handlers ran, in what
// order, and that no other did.
std::string g_trail;

class PaintedButton : public CButton
{
public:
    explicit PaintedButton(COLORREF cr) : m_cr(cr) {}
    // Reached through the parent: the button asks its parent to draw, and the parent hands the
    // WM_DRAWITEM back. The CtlID is kept so a test can tell which structure arrived.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        ++m_nDraws;
        m_nLastCtlID = lpDIS->CtlID;
        CDC* pDC = CDC::FromHandle(lpDIS->hDC);
        pDC->FillSolidRect(&lpDIS->rcItem, m_cr);
    }
    int m_nDraws = 0;
    UINT m_nLastCtlID = 0;

private:
    COLORREF m_cr;
};

// A button that ends its own BN_CLICKED.
class SelfClickButton : public CButton
{
protected:
    void OnReflectedClick() { g_trail += "child "; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfClickButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class ClickLabel : public CStatic
{
protected:
    void OnClicked() { g_trail += "label "; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClickLabel, CStatic)
    ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class ParentWnd : public CWnd
{
protected:
    void OnButton1() { g_trail += "parent1 "; }
    void OnButton2() { g_trail += "parent2 "; }
    void OnLabel() { g_trail += "parent-label "; }
    DECLARE_MESSAGE_MAP()
};
// The parent also handles 102 and 103, whose child classes have reflected entries. If reflection
// failed, the trail would read "parent2 " or "parent-label " instead of staying empty.
BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
    ON_BN_CLICKED(101, OnButton1)
    ON_BN_CLICKED(102, OnButton2)
    ON_CONTROL(STN_CLICKED, 103, OnLabel)
END_MESSAGE_MAP()

class ReflectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_trail.clear();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "reflect", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
        // BS_OWNERDRAW makes the button send WM_DRAWITEM to its parent instead of painting itself.
        m_hButton1 = MakeChild("BUTTON", BS_OWNERDRAW, 101, 10, 10);
        m_hButton2 = MakeChild("BUTTON", BS_OWNERDRAW, 102, 10, 60);
        // Without SS_NOTIFY a static control sends its parent no STN_CLICKED.
        m_hLabel = MakeChild("STATIC", SS_NOTIFY, 103, 10, 110);
        // The controls are plain system windows until here; binding them to objects is what gives
        // the parent something to reflect to.
        ASSERT_TRUE(m_button1.SubclassWindow(m_hButton1));
        ASSERT_TRUE(m_button2.SubclassWindow(m_hButton2));
        ASSERT_TRUE(m_label.SubclassWindow(m_hLabel));
    }
    // Drops the temporary wrappers made during the test, such as the CDC that DrawItem gets from
    // FromHandle.
    void TearDown() override { AfxDeleteTempMaps(); }

    HWND MakeChild(LPCSTR cls, DWORD style, int id, int x, int y)
    {
        // For a child window the menu argument carries the control id, which the parent's message
        // map matches on.
        return ::CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, 80, 40,
                                 m_parent.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                 ::GetModuleHandleA(nullptr), nullptr);
    }

    // Members are destroyed in reverse order, so the control objects let go of their windows
    // before the parent object ends.
    ParentWnd m_parent;
    PaintedButton m_button1{RGB(255, 0, 0)};
    SelfClickButton m_button2;
    ClickLabel m_label;
    HWND m_hButton1 = nullptr, m_hButton2 = nullptr, m_hLabel = nullptr;
};

TEST_F(ReflectionTest, OwnerDrawPaintReachesTheButtonsDrawItem)
{
    m_button1.InvalidateRect(nullptr);
    // UpdateWindow sends WM_PAINT at once instead of waiting for the message loop, so the
    // invalidated button is drawn here.
    m_button1.UpdateWindow();
    FwPump(50);
    // A lower bound, because the button has been visible since SetUp and may have been painted
    // more than once.
    EXPECT_GE(m_button1.m_nDraws, 1);
    EXPECT_EQ(101u, m_button1.m_nLastCtlID);
    // What DrawItem painted is on the screen, inside the button.
    RECT rc;
    ::GetWindowRect(m_hButton1, &rc);
    EXPECT_EQ(RGB(255, 0, 0), FwScreenPixel(rc.left + 5, rc.top + 5));
    // The right and bottom of a window rectangle are exclusive, so this is the last pixel inside;
    // it shows that the fill covers the whole item.
    EXPECT_EQ(RGB(255, 0, 0), FwScreenPixel(rc.right - 1, rc.bottom - 1));
}

TEST_F(ReflectionTest, DrawItemGoesToHwndItemNotToTheControlId)
{
    HDC hDC = ::GetDC(m_hButton1);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 102;  // names the other button
    dis.hwndItem = m_hButton1;
    dis.hDC = hDC;
    ::GetClientRect(m_hButton1, &dis.rcItem);
    // Earlier paints may already have raised the count, so the checks below are relative to this
    // value.
    int nBefore = m_button1.m_nDraws;
    EXPECT_EQ(TRUE, m_parent.SendMessage(WM_DRAWITEM, 102, reinterpret_cast<LPARAM>(&dis)));
    EXPECT_EQ(nBefore + 1, m_button1.m_nDraws);
    // The button with id 101 sees CtlID 102: the structure is passed on as sent, and only hwndItem
    // chose the receiver.
    EXPECT_EQ(102u, m_button1.m_nLastCtlID);

    // A menu item has no window in hwndItem: never reflected.
    dis.CtlType = ODT_MENU;
    // hwndItem still holds the button's handle, so an unchanged count shows that the item type
    // alone stops the reflection.
    m_parent.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(nBefore + 1, m_button1.m_nDraws);
    ::ReleaseDC(m_hButton1, hDC);
}

TEST_F(ReflectionTest, CommandNotificationsGoToTheChildFirst)
{
    struct Case
    {
        const char* name;
        HWND hControl;
        const char* trail;
    } cases[] = {
        // No reflected entry in the child: the parent's map has it.
        {"plain button", m_hButton1, "parent1 "},
        // The child's reflected entry ends the notification.
        {"self-click button", m_hButton2, "child "},
        // STN_CLICKED from a real click on a notifying static.
        {"label", m_hLabel, "label "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_trail.clear();
        // BM_CLICK is a message of buttons only, so the static gets a mouse press and release
        // instead.
        if (c.hControl == m_hLabel) {
            ::SendMessageA(c.hControl, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            ::SendMessageA(c.hControl, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        } else {
            ::SendMessageA(c.hControl, BM_CLICK, 0, 0);
        }
        FwPump(20);
        EXPECT_EQ(c.trail, g_trail);
    }
}

TEST_F(ReflectionTest, ANotificationNamingAStrangerIsNotReflectedToIt)
{
    // A bound control of another window: its handle in lParam does not make
    // this window reflect to it.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    SelfClickButton stranger;
    HWND hStranger = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 10, 10, other.GetSafeHwnd(),
                                       reinterpret_cast<HMENU>(102), ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(stranger.SubclassWindow(hStranger));
    g_trail.clear();
    // The id 102 matches the parent's own entry for its second button, while lParam names a
    // control elsewhere. Reflection by handle alone would leave "child " in the trail.
    m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), reinterpret_cast<LPARAM>(hStranger));
    EXPECT_EQ("parent2 ", g_trail);
}

} // namespace
