// The tooltip control, the image list and resource lookup.
#include "tests/support/fw_test_support.h"
#include "framework/framework.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Walks one tooltip through its whole life: no window, created, a tool added, moved, queried and
// removed, then destroyed by the end of the inner scope.
TEST(ToolTipCtrl, ToolsAreAddedMovedAndRemovedAndTheWindowEndsWithTheObject)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "tips", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    HWND hTip = nullptr;
    {
        CToolTipCtrl tip;
        EXPECT_EQ(0, tip.GetToolCount());  // no window yet: nothing, no crash
        tip.RelayEvent(nullptr);
        ASSERT_TRUE(tip.Create(&owner));
        EXPECT_FALSE(tip.Create(&owner));
        // Kept outside the scope because the object is gone by the time the last check needs the
        // handle.
        hTip = tip.GetSafeHwnd();
        EXPECT_EQ(owner.GetSafeHwnd(), ::GetWindow(hTip, GW_OWNER));
        tip.Activate(FALSE);

        RECT rc = {1, 2, 30, 40};
        EXPECT_TRUE(tip.AddTool(&owner, "链接", &rc, 1));
        EXPECT_EQ(1, tip.GetToolCount());

        RECT moved = {5, 6, 70, 80};
        tip.SetToolRect(&owner, 1, &moved);
        // Asks the control itself for the tool, so the new rectangle and the text are checked as
        // the window holds them. The pair hwnd and uId picks the tool, and lpszText must point to
        // a buffer large enough for its text.
        TOOLINFOW ti = {};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = owner.GetSafeHwnd();
        ti.uId = 1;
        WCHAR text[32] = {};
        ti.lpszText = text;
        ASSERT_TRUE(tip.SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)));
        EXPECT_TRUE(::EqualRect(&moved, &ti.rect));
        EXPECT_STREQ(L"链接", text);  // the GBK text reached the control as its characters

        // The point 10, 10 lies inside the moved rectangle (5 to 70 across, 6 to 80 down), so a
        // tip that stays hidden is not hidden for want of a hit.
        MSG msg = {owner.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {10, 10}};
        tip.RelayEvent(&msg);
        EXPECT_FALSE(::IsWindowVisible(hTip));  // inactive: never shows

        tip.DelTool(&owner, 1);
        EXPECT_EQ(0, tip.GetToolCount());
    }
    EXPECT_FALSE(::IsWindow(hTip));
}

// Without a common-controls 6 manifest Windows loads version 5.8, which
// refuses a tool structure larger than it knows (Wine takes any size): every
// tooltip message must carry the size of the version 5.8 knows.
WNDPROC g_pfnTipProc = nullptr;
std::vector<std::pair<UINT, UINT>> g_toolInfoSizes;  // message, cbSize

// Subclass procedure that notes the size in each add, move and delete message. The ANSI forms are
// noted too, so a message sent in the wrong form shows up as a mismatch.
LRESULT CALLBACK RecordToolInfoSize(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == TTM_ADDTOOLW || message == TTM_DELTOOLW || message == TTM_NEWTOOLRECTW ||
         message == TTM_ADDTOOLA || message == TTM_DELTOOLA || message == TTM_NEWTOOLRECTA) && lParam)
        g_toolInfoSizes.emplace_back(message, reinterpret_cast<const TOOLINFOW*>(lParam)->cbSize);
    // Passed on to the control's own procedure, so the tools are really added, moved and removed.
    return ::CallWindowProcW(g_pfnTipProc, hWnd, message, wParam, lParam);
}

TEST(ToolTipCtrl, EveryToolMessageCarriesTheStructureOfCommonControlsFive)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "tips", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    // The list is a global, so entries from an earlier run must go before recording starts.
    g_toolInfoSizes.clear();
    g_pfnTipProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        tip.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordToolInfoSize)));
    RECT rc = {1, 2, 30, 40};
    EXPECT_TRUE(tip.AddTool(&owner, "链接", &rc, 1));
    tip.SetToolRect(&owner, 1, &rc);
    tip.DelTool(&owner, 1);
    ::SetWindowLongPtrW(tip.GetSafeHwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pfnTipProc));
    // Compared as a whole: the order, the wide form of each message and the absence of extra ones
    // count as well as the sizes.
    const std::vector<std::pair<UINT, UINT>> expected = {
        {TTM_ADDTOOLW, TTTOOLINFOW_V2_SIZE},
        {TTM_NEWTOOLRECTW, TTTOOLINFOW_V2_SIZE},
        {TTM_DELTOOLW, TTTOOLINFOW_V2_SIZE},
    };
    EXPECT_EQ(expected, g_toolInfoSizes);
}

TEST(ToolTipCtrl, AnOwnerDestroyedFirstLeavesTheObjectWithoutAWindow)
{
    // Declared outside the owner's scope so that the owner's window is destroyed while this object
    // still lives.
    CToolTipCtrl tip;
    {
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "tips", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
        ASSERT_TRUE(tip.Create(&owner));
    }  // the owner's window takes its owned tooltip with it
    EXPECT_EQ(nullptr, tip.GetSafeHwnd());
    EXPECT_EQ(0, tip.GetToolCount());
}

TEST(ImageList, AnAttachedListIsMeasuredDrawnAndDestroyed)
{
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap image;
    image.CreateCompatibleBitmap(&screen, 6, 4);
    {
        // The inner scope takes the bitmap out of the DC again before ImageList_Add, which needs a
        // bitmap that is not selected anywhere.
        CScopedSelect select(mem, image);
        mem.FillSolidRect(0, 0, 6, 4, RGB(200, 10, 20));
    }
    HIMAGELIST h = ::ImageList_Create(6, 4, ILC_COLOR24, 1, 1);
    ASSERT_NE(nullptr, h);
    // Returns the index of the first image added, so 0 means success here and -1 failure.
    ASSERT_EQ(0, ::ImageList_Add(h, static_cast<HBITMAP>(image.GetSafeHandle()), nullptr));

    CImageList list;
    EXPECT_FALSE(list.Draw(&mem, 0, CPoint(0, 0), ILD_NORMAL));  // no list yet
    EXPECT_FALSE(list.Attach(nullptr));
    // From here the object answers for the list: the test never destroys h itself but leaves that
    // to DeleteImageList.
    ASSERT_TRUE(list.Attach(h));
    EXPECT_TRUE(list.Attach(h));  // the same list again stays
    IMAGEINFO info = {};
    ASSERT_TRUE(list.GetImageInfo(0, &info));
    EXPECT_EQ(6, info.rcImage.right - info.rcImage.left);
    EXPECT_EQ(4, info.rcImage.bottom - info.rcImage.top);

    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 20, 20);
    // Declared after target, so it is destroyed first and the bitmap is deselected before it is
    // deleted.
    CScopedSelect select(mem, target);
    mem.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    EXPECT_TRUE(list.Draw(&mem, 0, CPoint(10, 10), ILD_TRANSPARENT));
    // Drawn at 10, 10, the 6 by 4 image covers x 10 to 15 and y 10 to 13: its first and last
    // pixels are red, and x 16 is still white.
    EXPECT_EQ(RGB(200, 10, 20), ::GetPixel(mem, 10, 10));
    EXPECT_EQ(RGB(200, 10, 20), ::GetPixel(mem, 15, 13));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(mem, 16, 13));

    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_FALSE(list.DeleteImageList());
    EXPECT_FALSE(list.GetImageInfo(0, &info));
    AfxDeleteTempMaps();
}

TEST(Resources, TheProgramsOwnModuleHoldsItsResources)
{
    EXPECT_EQ(::GetModuleHandleA(nullptr), AfxGetResourceHandle());
    // Holds only if the test executable itself links in bitmap 129.
    EXPECT_EQ(::GetModuleHandleA(nullptr), AfxFindResourceHandle(MAKEINTRESOURCEA(129), RT_BITMAP));
    // A bitmap that is not there: the owner stays empty.
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(31999u));
    EXPECT_EQ(nullptr, missing.GetSafeHandle());
}

} // namespace
