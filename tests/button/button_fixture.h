// The world of the image-button tests: a parent window on the display with a
// SkinButton subclassed onto a real button control, strips made in memory with
// known colours, a memory surface that DrawItem paints into, and the real
// pointer.
//   ProbeButton    SkinButton with its state readable and its paints counted
//   TestParent     the button's parent: plain background colour, a font to
//                  answer WM_GETFONT, and a record of clicks that reach it
//   Surface        a 32-bit top-down DIB in a memory DC, read back pixel by pixel
//   ButtonWorld    gtest fixture: parent at a fixed screen spot with one button
#pragma once

#include "controls/skin_button/skin_button.h"
#include "framework/c_wnd.h"
#include "tests/support/fw_test_support.h"
#include "tests/support/top_down_dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

class ProbeButton : public SkinButton
{
public:
    explicit ProbeButton(BOOL bShowText = TRUE) : SkinButton(bShowText) {}

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        ++m_nPaints;
        SkinButton::DrawItem(lpDIS);
    }

    // Gives the button a strip made by the test; the button owns it.
    void AttachStrip(HBITMAP hStrip)
    {
        m_strip.DeleteObject();
        m_strip.Attach(hStrip);
    }
    HBITMAP StripHandle() const { return static_cast<HBITMAP>(m_strip.GetSafeHandle()); }
    BOOL CallDrawFrame(CDC* pDC, RECT rc, int nFrame) { return DrawFrame(pDC, rc, nFrame); }

    BOOL Hover() const { return m_bHover; }
    BOOL Tracking() const { return m_bTracking; }
    void SetHover(BOOL bHover) { m_bHover = bHover; }
    BOOL Pressed() const { return m_bPressed; }
    BOOL ShowText() const { return m_bShowText; }
    COLORREF TextColor() const { return m_crText; }
    HCURSOR Cursor() const { return m_hCursor; }
    HWND ToolTipWindow() const { return m_toolTip.GetSafeHwnd(); }
    void Margins(int* pnTop, int* pnLeft, int* pnRight, int* pnBottom) const
    {
        *pnTop = m_nTopMargin;
        *pnLeft = m_nLeftMargin;
        *pnRight = m_nRightMargin;
        *pnBottom = m_nBottomMargin;
    }

    int m_nPaints = 0;
};

class TestParent : public CWnd
{
public:
    static constexpr COLORREF BACKGROUND = RGB(0, 128, 64);

    TestParent() = default;
    ~TestParent() override;

    BOOL Open(int x, int y, int cx, int cy);
    void SetCaptionFont(HFONT hFont) { m_hFont = hFont; }

    int m_nButtonDowns = 0;
    POINT m_ptLastDown = {-1, -1};
    int m_nClicks = 0;

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnClicked() { ++m_nClicks; }

    HFONT m_hFont = nullptr;

    DECLARE_MESSAGE_MAP()
};

// A 32-bit top-down DIB selected into a memory DC, filled with a sentinel,
// read and filled in COLORREFs.
class Surface : public TopDownDib
{
public:
    static constexpr COLORREF SENTINEL = RGB(1, 2, 3);

    Surface(int cx, int cy);

    COLORREF At(int x, int y) const;
    void Fill(COLORREF cr);
    // Pixels of colour cr, as (x, y) pairs, and their bounding box (empty
    // when there are none).
    std::vector<POINT> Find(COLORREF cr) const;
    RECT Bounds(COLORREF cr) const;
    int Count(COLORREF cr) const;
};

// A strip compatible with the screen, as LoadBitmap would give, with the
// colour pixel(x, y) at every pixel.
HBITMAP MakeStrip(int cx, int cy, const std::function<COLORREF(int x, int y)>& pixel);
// A strip of equal frames, frame f in colours[f].
HBITMAP MakeFrameStrip(int cx, int cy, const std::vector<COLORREF>& colours);
// Every pixel of a bitmap, row by row from the top.
std::vector<COLORREF> ReadBitmap(HBITMAP hBitmap, int* pcx, int* pcy);

// Column-and-row code of strip pixels: each pixel of a strip of up to 1024
// columns and 64 rows has its own colour, and the colour tells where it came
// from. Never magenta, never the outline blue.
COLORREF PositionColour(int x, int y);
POINT PositionOf(COLORREF cr);

// Paints the button as its parent's WM_DRAWITEM would, into hDC.
void PaintInto(SkinButton& button, HDC hDC, UINT nState);

// The tests' message pump (waiting.h), with the temporary window objects
// deleted between messages as the dialog's loop does:
// dispatches this thread's messages for about nMilliseconds,
void PumpFor(DWORD nMilliseconds);
// or until done() holds or nMilliseconds pass; done()'s result.
bool PumpUntil(const std::function<bool()>& done, DWORD nMilliseconds);
// Moves the real pointer to a screen point, as a user's mouse would.
void MovePointer(int x, int y);
void PressLeft();
void ReleaseLeft();
// TRUE while a cursor handle is still a cursor.
bool CursorAlive(HCURSOR hCursor);

class ButtonWorld : public ::testing::Test
{
protected:
    // The parent's client area sits at this screen point (a popup without frame).
    static constexpr int ORIGIN_X = 200;
    static constexpr int ORIGIN_Y = 150;
    static constexpr int BUTTON_ID = 1000;

    void SetUp() override;
    void TearDown() override;

    // A button control of style dwStyle at (0, 0) in the parent, 153 x 30,
    // subclassed onto button (PreSubclassWindow runs there).
    void AddButton(ProbeButton& button, DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                   LPCSTR lpszText = "");
    // Paint the button now through the real paint path (WM_PAINT, WM_DRAWITEM).
    void RepaintNow(SkinButton& button);
    // Where a point of the button's client area is on the screen.
    POINT OnScreen(int x, int y) const { return {ORIGIN_X + x, ORIGIN_Y + y}; }

    TestParent m_parent;
    HFONT m_hFont = nullptr;
};
