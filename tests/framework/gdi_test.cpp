// GDI owners and device contexts: ownership, selection, release, and the
// drawing calls, read back pixel by pixel.
#include "tests/framework/recording_window.h"
#include "tests/support/fw_test_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

bool IsLive(HGDIOBJ h) { return ::GetObjectType(h) != 0; }

// A 32-bit memory DC of the given size, filled white.
struct MemorySurface
{
    CDC dc;
    CBitmap bmp;
    CBitmap* pOld = nullptr;
    MemorySurface(int cx, int cy)
    {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bmp.CreateCompatibleBitmap(&screen, cx, cy);
        pOld = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, cx, cy, RGB(255, 255, 255));
    }
    ~MemorySurface() { dc.SelectObject(pOld); }
};

TEST(GdiOwners, AMovedOwnerDeletesItsHandleOnceAndOnlyOnce)
{
    HBITMAP hFirst;
    {
        CBitmap a;
        ASSERT_TRUE(a.Attach(::CreateBitmap(4, 4, 1, 32, nullptr)));
        hFirst = static_cast<HBITMAP>(a.GetSafeHandle());
        CBitmap b(std::move(a));
        EXPECT_EQ(nullptr, a.GetSafeHandle());
        EXPECT_EQ(hFirst, b.GetSafeHandle());

        // Move assignment deletes what the target held.
        CBitmap c;
        ASSERT_TRUE(c.Attach(::CreateBitmap(4, 4, 1, 32, nullptr)));
        HGDIOBJ hThird = c;
        c = std::move(b);
        EXPECT_FALSE(IsLive(hThird));
        EXPECT_EQ(hFirst, c.GetSafeHandle());
        EXPECT_TRUE(IsLive(hFirst));
    }
    EXPECT_FALSE(IsLive(hFirst));

    // The moved-from owner's end must not delete a later bitmap that GDI
    // gave the same handle value.
    CBitmap* pFrom = new CBitmap;
    ASSERT_TRUE(pFrom->Attach(::CreateBitmap(4, 4, 1, 32, nullptr)));
    CBitmap to(std::move(*pFrom));
    to.DeleteObject();
    CBitmap fresh;
    ASSERT_TRUE(fresh.Attach(::CreateBitmap(4, 4, 1, 32, nullptr)));
    delete pFrom;
    EXPECT_TRUE(IsLive(fresh.GetSafeHandle()));
}

TEST(GdiOwners, LiveCountBalancesAndMatchesTheRealObjects)
{
    // Warm up: the first DC use leaves cached objects behind.
    { MemorySurface warm(8, 8); }
    CClientDC screen(nullptr);
    const long nCount = CGdiObject::GetLiveCount();
    const int nReal = FwCountGdiObjects();
    for (int i = 0; i < 50; ++i) {
        CGdiObject pen;
        pen.Attach(::CreatePen(PS_SOLID, 2, RGB(1, 2, 3)));
        CGdiObject brush;
        brush.Attach(::CreateSolidBrush(RGB(4, 5, 6)));
        CRgn rgn;
        rgn.CreateRectRgn(0, 0, 10, 10);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, 2 + i, 2);
        EXPECT_EQ(nCount + 4, CGdiObject::GetLiveCount());
        // Borrowed wrappers count nothing and delete nothing.
        CBitmap* pBorrowed = CBitmap::FromHandle(static_cast<HBITMAP>(bitmap.GetSafeHandle()));
        EXPECT_FALSE(pBorrowed->DeleteObject());
        EXPECT_TRUE(IsLive(bitmap.GetSafeHandle()));
        // Detach hands the handle out of the count; Attach takes it back.
        HGDIOBJ h = brush.Detach();
        EXPECT_EQ(nCount + 3, CGdiObject::GetLiveCount());
        brush.Attach(h);
        // Attaching over a held handle deletes the old one.
        HGDIOBJ hOldRgn = rgn;
        rgn.Attach(::CreateRectRgn(0, 0, 5, 5));
        EXPECT_FALSE(IsLive(hOldRgn));
        EXPECT_EQ(nCount + 4, CGdiObject::GetLiveCount());
    }
    AfxDeleteTempMaps();
    EXPECT_EQ(nCount, CGdiObject::GetLiveCount());
    EXPECT_EQ(nReal, FwCountGdiObjects());
}

TEST(GdiOwners, ACreationABorrowedWrapperRefusesLeaksNothing)
{
    CClientDC screen(nullptr);
    CBitmap owner;
    ASSERT_TRUE(owner.CreateCompatibleBitmap(&screen, 4, 4));
    const int nReal = FwCountGdiObjects();
    // A borrowed wrapper never takes ownership, so what it would create is
    // deleted again at once instead of being left without an owner.
    CBitmap* pBorrowed = CBitmap::FromHandle(static_cast<HBITMAP>(owner.GetSafeHandle()));
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(pBorrowed->CreateCompatibleBitmap(&screen, 1 + i, 1));
        EXPECT_EQ(owner.GetSafeHandle(), pBorrowed->GetSafeHandle());
    }
    AfxDeleteTempMaps();
    EXPECT_EQ(nReal, FwCountGdiObjects());
}

TEST(DeviceContexts, TheSelectGuardRestoresIntoTheDcItSelectedInto)
{
    MemorySurface a(10, 10), b(10, 10);
    HGDIOBJ hPenA = ::GetCurrentObject(a.dc, OBJ_PEN);
    HGDIOBJ hPenB = ::GetCurrentObject(b.dc, OBJ_PEN);
    CGdiObject red;
    ASSERT_TRUE(red.Attach(::CreatePen(PS_SOLID, 1, RGB(255, 0, 0))));
    {
        CDC* pTarget = &a.dc;
        CScopedSelect guard(*pTarget, red);
        EXPECT_EQ(hPenA, guard.GetPrevious());
        pTarget = &b.dc;  // the code moves on to another DC meanwhile
        ::MoveToEx(a.dc, 0, 5, nullptr);
        ::LineTo(a.dc, 10, 5);
        EXPECT_EQ(red.GetSafeHandle(), ::GetCurrentObject(a.dc, OBJ_PEN));
    }
    EXPECT_EQ(hPenA, ::GetCurrentObject(a.dc, OBJ_PEN));
    EXPECT_EQ(hPenB, ::GetCurrentObject(b.dc, OBJ_PEN));
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(a.dc, 3, 5));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(b.dc, 3, 5));
    // The pen is free again: it can be deleted.
    EXPECT_TRUE(red.DeleteObject());
}

TEST(DeviceContexts, OwnedDcsAreDeletedOnceAndCounted)
{
    const long nBefore = CDC::GetLiveCount();
    HDC hDC;
    {
        CDC a;
        ASSERT_TRUE(a.CreateCompatibleDC(nullptr));
        hDC = a;
        EXPECT_EQ(nBefore + 1, CDC::GetLiveCount());
        CDC b(std::move(a));
        EXPECT_EQ(nullptr, a.GetSafeHdc());
        EXPECT_EQ(nBefore + 1, CDC::GetLiveCount());
        // A borrowed wrapper of the same DC deletes nothing.
        EXPECT_FALSE(CDC::FromHandle(hDC)->DeleteDC());
        EXPECT_EQ(OBJ_MEMDC, static_cast<int>(::GetObjectType(hDC)));
    }
    EXPECT_EQ(0u, ::GetObjectType(hDC));
    EXPECT_EQ(nBefore, CDC::GetLiveCount());
    AfxDeleteTempMaps();
}

TEST(DeviceContexts, DrawingCallsLandOnThePixelsTheyName)
{
    MemorySurface s(20, 20);
    ::SetBkColor(s.dc, RGB(1, 2, 3));
    const CRect rc(2, 2, 12, 10);
    s.dc.Draw3dRect(&rc, RGB(0, 0, 255), RGB(0, 255, 0));
    struct { int x, y; COLORREF cr; } points[] = {
        {2, 2, RGB(0, 0, 255)},      // top-left corner
        {10, 2, RGB(0, 0, 255)},     // top edge, last pixel before the right edge
        {11, 2, RGB(0, 255, 0)},     // right edge from the top
        {2, 8, RGB(0, 0, 255)},      // left edge
        {2, 9, RGB(0, 255, 0)},      // bottom edge from the left
        {11, 9, RGB(0, 255, 0)},     // bottom-right corner
        {5, 5, RGB(255, 255, 255)},  // inside untouched
        {12, 5, RGB(255, 255, 255)}, // right of the rectangle untouched
        {5, 10, RGB(255, 255, 255)}, // below it untouched
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(p.cr, ::GetPixel(s.dc, p.x, p.y));
    }
    EXPECT_EQ(RGB(1, 2, 3), ::GetBkColor(s.dc));  // filling left the background colour alone

    // A stretch doubles each source pixel with the mode the caller set.
    MemorySurface src(2, 1);
    src.dc.FillSolidRect(0, 0, 1, 1, RGB(255, 0, 0));
    src.dc.FillSolidRect(1, 0, 1, 1, RGB(0, 0, 255));
    s.dc.SetStretchBltMode(COLORONCOLOR);
    EXPECT_EQ(COLORONCOLOR, ::GetStretchBltMode(s.dc));
    s.dc.StretchBlt(0, 15, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(s.dc, 1, 16));
    EXPECT_EQ(RGB(0, 0, 255), ::GetPixel(s.dc, 2, 15));
    AfxDeleteTempMaps();
}

class PaintCounter : public CWnd
{
public:
    int m_nPaints = 0;

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        ++m_nPaints;
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 128, 0));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PaintCounter, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(DeviceContexts, PaintAndClientDcsReleaseWhatTheyGot)
{
    PaintCounter wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, 400, 300, 60, 40, nullptr, nullptr));
    FwPump(50);
    for (int i = 0; i < 5; ++i) {  // warm-up
        wnd.InvalidateRect(nullptr, FALSE);
        wnd.UpdateWindow();
        CClientDC dc(&wnd);
    }
    const int nReal = FwCountGdiObjects();
    const int nPaints = wnd.m_nPaints;
    for (int i = 0; i < 100; ++i) {
        wnd.InvalidateRect(nullptr, FALSE);
        wnd.UpdateWindow();
        // EndPaint validated the window: no paint is pending.
        EXPECT_FALSE(::GetUpdateRect(wnd.GetSafeHwnd(), nullptr, FALSE));
        CClientDC window(&wnd);
        CClientDC screen(nullptr);
        EXPECT_NE(nullptr, window.GetSafeHdc());
        EXPECT_NE(nullptr, screen.GetSafeHdc());
    }
    EXPECT_EQ(nPaints + 100, wnd.m_nPaints);
    EXPECT_EQ(nReal, FwCountGdiObjects());
    EXPECT_EQ(RGB(0, 128, 0), FwScreenPixel(410, 310));
    AfxDeleteTempMaps();
}

TEST(DeviceContexts, AClientDcOfAWindowlessObjectIsNull)
{
    CWnd none;
    CClientDC dc(&none);
    EXPECT_EQ(nullptr, dc.GetSafeHdc());
}

} // namespace
