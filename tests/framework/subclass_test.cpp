// Binding windows to objects: SubclassWindow, UnsubclassWindow, the end of a
// window, the object's end, and borrowed wrappers.
#include "tests/framework/recording_window.h"

#include <gtest/gtest.h>

namespace {

// Records what the binding hooks see and how often they run, so that tests can check their order
// and count from outside.
class ProbeWnd : public CWnd
{
public:
    int m_nPreSubclass = 0;
    bool m_bBoundInPreSubclass = false;
    // Starts as true, the value the test rejects, so the check cannot pass unless
    // PreSubclassWindow really ran.
    bool m_bOurProcInPreSubclass = true;
    int m_nPostNcDestroy = 0;

protected:
    void PreSubclassWindow() override
    {
        ++m_nPreSubclass;
        m_bBoundInPreSubclass = m_hWnd && FromHandlePermanent(m_hWnd) == this;
        m_bOurProcInPreSubclass =
            reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &CWnd::WndProc;
    }
    void PostNcDestroy() override { ++m_nPostNcDestroy; }
    DECLARE_MESSAGE_MAP()
};
// Answers WM_USER + 1 with 7, where the recording procedure answers 1001. The result of one
// SendMessage therefore tells which of the two handled it.
BEGIN_MESSAGE_MAP(ProbeWnd, CWnd)
    ON_WND_MSG(WM_USER + 1, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { r = 7; return true; })
END_MESSAGE_MAP()

WNDPROC CurrentProc(HWND h) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)); }

// A procedure installed over ours by someone else, forwarding to ours.
WNDPROC g_pfnUnderOuter = nullptr;
WNDPROC g_pfnAtOuterNcDestroy = nullptr;
LRESULT CALLBACK OuterProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The inner procedure runs first, so by the time WM_NCDESTROY is examined below it has
    // finished its unbinding, and the procedure read then is the one it left in place.
    LRESULT r = ::CallWindowProcW(g_pfnUnderOuter, h, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        g_pfnAtOuterNcDestroy = CurrentProc(h);
    return r;
}

TEST(Subclass, PreSubclassRunsFirstWithTheObjectBoundThenOurProcedureIsInstalled)
{
    RecordedMessages().clear();
    HWND h = CreateRecordingWindow();
    ProbeWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(h));
    EXPECT_EQ(1, wnd.m_nPreSubclass);
    EXPECT_TRUE(wnd.m_bBoundInPreSubclass);
    // The hook saw the object already bound but the old procedure still installed; the next check
    // finds ours there once SubclassWindow has returned.
    EXPECT_FALSE(wnd.m_bOurProcInPreSubclass);
    EXPECT_EQ(&CWnd::WndProc, CurrentProc(h));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(7, ::SendMessageA(h, WM_USER + 1, 0, 0));

    // A second object cannot take the same window; the same object cannot
    // take a second window.
    ProbeWnd second;
    EXPECT_FALSE(second.SubclassWindow(h));
    // The refusal comes before the hook, so a failed binding leaves no trace in the second object.
    EXPECT_EQ(0, second.m_nPreSubclass);
    HWND h2 = CreateRecordingWindow();
    EXPECT_FALSE(wnd.SubclassWindow(h2));
    ::DestroyWindow(h2);

    // Unsubclassing gives the window its procedure back.
    EXPECT_EQ(h, wnd.UnsubclassWindow());
    // The class was registered with RegisterClassW and is read with the W call, so Windows returns
    // the procedure's real address and not a conversion handle.
    EXPECT_EQ(&RecordingProc, CurrentProc(h));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(nullptr, wnd.GetSafeHwnd());
    // 1001 instead of 7: the message now goes straight to the recording procedure.
    EXPECT_EQ(RecordedResult(WM_USER + 1), ::SendMessageA(h, WM_USER + 1, 0, 0));
    ::DestroyWindow(h);
}

TEST(Subclass, AProcedureInstalledOverOursIsNeitherRemovedNorBypassed)
{
    HWND h = CreateRecordingWindow();
    ProbeWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(h));
    // SetWindowLongPtrW returns the procedure it replaces, here ours, which OuterProc needs in
    // order to forward.
    g_pfnUnderOuter = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc)));
    ASSERT_EQ(&CWnd::WndProc, g_pfnUnderOuter);

    // Unsubclassing now would cut the outer procedure's chain: refused.
    EXPECT_EQ(nullptr, wnd.UnsubclassWindow());
    EXPECT_EQ(&OuterProc, CurrentProc(h));
    // After the refusal the object is still bound and still reached through OuterProc, hence 7.
    EXPECT_EQ(7, ::SendMessageA(h, WM_USER + 1, 0, 0));

    // At the window's end the outer procedure stays; the object lets go.
    g_pfnAtOuterNcDestroy = nullptr;
    ::DestroyWindow(h);
    // Putting the original procedure back at WM_NCDESTROY would have removed OuterProc, which was
    // installed later and is still running.
    EXPECT_EQ(&OuterProc, g_pfnAtOuterNcDestroy);
    EXPECT_EQ(nullptr, wnd.GetSafeHwnd());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

TEST(Subclass, AnObjectEndingUnderAnotherProcedureStillPassesMessagesToTheOriginal)
{
    RecordedMessages().clear();
    HWND h = CreateRecordingWindow();
    {
        // The inner block ends the object while OuterProc sits on top, so its destructor cannot
        // simply put the original procedure back.
        ProbeWnd wnd;
        ASSERT_TRUE(wnd.SubclassWindow(h));
        g_pfnUnderOuter = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc)));
    }
    // The outer procedure still calls ours, which has no object any more.
    EXPECT_EQ(&OuterProc, CurrentProc(h));
    // The path is OuterProc, then CWnd::WndProc, then RecordingProc. With no object to answer 7,
    // the original's 1001 comes back.
    EXPECT_EQ(RecordedResult(WM_USER + 1), ::SendMessageA(h, WM_USER + 1, 0, 0));
    ProbeWnd again;
    EXPECT_FALSE(again.SubclassWindow(h));  // ours is still in the chain
    ::DestroyWindow(h);
    // An assertion, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(RecordedMessages().empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), RecordedMessages().back().message);
}

TEST(Subclass, TheWindowsEndUnbindsAndReachesTheOriginalProcedure)
{
    RecordedMessages().clear();
    HWND h = CreateRecordingWindow();
    ProbeWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(h));
    ::DestroyWindow(h);
    ASSERT_FALSE(RecordedMessages().empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), RecordedMessages().back().message);
    // The object outlives its window here, so its handle must be cleared, or it would name a
    // window that is gone.
    EXPECT_EQ(nullptr, wnd.GetSafeHwnd());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

// The two halves differ in who made the window: one that was only subclassed outlives its object,
// while one made through CreateEx ends with it.
TEST(Subclass, AnObjectDestroyedFirstLeavesASubclassedWindowWorkingAndDestroysACreatedOne)
{
    HWND h = CreateRecordingWindow();
    {
        ProbeWnd wnd;
        ASSERT_TRUE(wnd.SubclassWindow(h));
    }
    EXPECT_TRUE(::IsWindow(h));
    EXPECT_EQ(&RecordingProc, CurrentProc(h));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    EXPECT_EQ(RecordedResult(WM_USER + 1), ::SendMessageA(h, WM_USER + 1, 0, 0));
    ::DestroyWindow(h);

    // Kept outside the block, since the object that holds the handle is gone when the checks run.
    HWND hCreated = nullptr;
    {
        ProbeWnd created;
        ASSERT_TRUE(created.CreateEx(0, RecordingClass(), "made", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
        hCreated = created.GetSafeHwnd();
        EXPECT_EQ(&created, CWnd::FromHandlePermanent(hCreated));
    }
    EXPECT_FALSE(::IsWindow(hCreated));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hCreated));
}

TEST(Subclass, BorrowedWrappersAreStableUntilReleasedAndGiveWayToABinding)
{
    HWND h = CreateRecordingWindow();
    CWnd* pTemp = CWnd::FromHandle(h);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_EQ(h, pTemp->GetSafeHwnd());
    // The second lookup returns the same wrapper, yet the permanent lookup below finds nothing: a
    // wrapper does not count as a binding.
    EXPECT_EQ(pTemp, CWnd::FromHandle(h));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    EXPECT_FALSE(pTemp->SubclassWindow(h));  // a wrapper never binds
    EXPECT_EQ(&RecordingProc, CurrentProc(h));
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

    ProbeWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(h));
    // From here the bound object wins over the wrapper made earlier. pTemp is not used again, as
    // the release below ends temporary wrappers.
    EXPECT_EQ(&wnd, CWnd::FromHandle(h));
    AfxDeleteTempMaps();
    EXPECT_EQ(&wnd, CWnd::FromHandle(h));
    ::DestroyWindow(h);
}

TEST(WindowCalls, TextStyleAndPlacement)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_CAPTION, 0, 0, 300, 200, nullptr, nullptr));

    // GBK text round trip through CString, reaching the system as UTF-16.
    const char* text = "关于 Kestrin移动存储安全程序(&A)...";
    EXPECT_TRUE(wnd.SetWindowText(text));
    WCHAR szWide[64] = {};
    ::GetWindowTextW(wnd, szWide, 64);
    // Read through the system directly, because two wrong conversions that cancel out would still
    // pass the round trip below.
    EXPECT_STREQ(L"关于 Kestrin移动存储安全程序(&A)...", szWide);
    CString str;
    wnd.GetWindowText(str);
    EXPECT_STREQ(text, str);
    wnd.SetWindowText("");
    wnd.GetWindowText(str);
    EXPECT_TRUE(str.IsEmpty());

    // The first argument holds the styles to remove, the second those to add. The result tells
    // whether the style changed, so repeating the call gives FALSE.
    EXPECT_TRUE(wnd.ModifyStyle(0, WS_SYSMENU));
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_SYSMENU));  // nothing changed
    EXPECT_TRUE(wnd.GetStyle() & WS_SYSMENU);

    // A top-level window without an owner is centred on the work area.
    wnd.CenterWindow();
    RECT rcWork, rc;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    ::GetWindowRect(wnd, &rc);
    // Half of the 300 by 200 window is taken from the middle of the work area: with a work area
    // from 0 to 1920, left is 960 - 150 = 810.
    EXPECT_EQ((rcWork.left + rcWork.right) / 2 - 150, rc.left);
    EXPECT_EQ((rcWork.top + rcWork.bottom) / 2 - 100, rc.top);

    // The window menu is the window's own: items are found by id.
    CMenu* pMenu = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(nullptr, pMenu);
    EXPECT_EQ(::GetSystemMenu(wnd, FALSE), pMenu->m_hMenu);
    EXPECT_EQ(pMenu, wnd.GetSystemMenu(FALSE));  // one wrapper per menu until released
    const int nItems = ::GetMenuItemCount(pMenu->m_hMenu);
    EXPECT_TRUE(pMenu->AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(pMenu->AppendMenu(MF_STRING, 0x10, "关于(&A)..."));
    EXPECT_EQ(nItems + 2, ::GetMenuItemCount(pMenu->m_hMenu));
    // Positions count from zero, so the separator is at nItems and the text item at nItems + 1.
    EXPECT_EQ(0x10u, ::GetMenuItemID(pMenu->m_hMenu, nItems + 1));
    WCHAR item[64] = {};
    ::GetMenuStringW(pMenu->m_hMenu, 0x10, item, 64, MF_BYCOMMAND);
    EXPECT_STREQ(L"关于(&A)...", item);
    // This test has no fixture to clean up after it, so it releases the menu wrapper itself, after
    // the last use of pMenu.
    AfxDeleteTempMaps();
}

} // namespace
