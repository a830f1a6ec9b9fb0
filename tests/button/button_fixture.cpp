/*
 * Builds strips of known colours, drives a subclassed button by direct paints or real input, and
 * reads the pixels back as COLORREFs. SetUp opens the parent and gives it the font, then AddButton
 * puts a control in it; PaintInto then draws into memory, while RepaintNow goes through the
 * window. Injected input reaches the windows once messages are pumped, so a test moves or presses,
 * pumps, then checks.
 */
#include "tests/button/button_fixture.h"
#include "tests/support/program_text.h"

#include "framework/c_gdi_object.h"
#include "tests/support/top_down_dib.h"
#include "tests/support/user_input.h"

// ---- TestParent ------------------------------------------------------------

BEGIN_MESSAGE_MAP(TestParent, CWnd)
    ON_WM_ERASEBKGND()
    ON_WND_MSG(WM_GETFONT, [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& lResult) {
        // Null until SetCaptionFont is called, which a sender of WM_GETFONT reads as the system
        // font.
        lResult = reinterpret_cast<LRESULT>(static_cast<ThisClass*>(pWnd)->m_hFont);
        return true; })
    ON_WND_MSG(WM_LBUTTONDOWN, [](CWnd* pWnd, WPARAM, LPARAM lParam, LRESULT& lResult) {
        ThisClass* pThis = static_cast<ThisClass*>(pWnd);
        ++pThis->m_nButtonDowns;
        pThis->m_ptLastDown = CPoint(lParam);
        lResult = 0;
        return true; })
    ON_BN_CLICKED(1000, OnClicked)
END_MESSAGE_MAP()

TestParent::~TestParent()
{
    // Runs while the object is still a TestParent, so messages sent during destruction find its
    // handlers and members intact.
    DestroyWindow();
}

BOOL TestParent::Open(int x, int y, int cx, int cy)
{
    return CreateEx(WS_EX_TOOLWINDOW, nullptr, "button test", WS_POPUP | WS_VISIBLE, x, y, cx, cy,
                    nullptr, nullptr);
}

BOOL TestParent::OnEraseBkgnd(CDC* pDC)
{
    RECT rc;
    GetClientRect(&rc);
    // Deleted again after each erase; a brush left behind would raise the GDI object counts that
    // tests compare.
    HBRUSH hBrush = ::CreateSolidBrush(BACKGROUND);
    ::FillRect(pDC->GetSafeHdc(), &rc, hBrush);
    ::DeleteObject(hBrush);
    return TRUE;
}

// ---- Surface ---------------------------------------------------------------

Surface::Surface(int cx, int cy) : TopDownDib(cx, cy)
{
    Fill(SENTINEL);
}

COLORREF Surface::At(int x, int y) const
{
    // A DIB pixel keeps red in bits 16-23, a COLORREF in the low byte: 0xC82828 here becomes
    // RGB(200, 40, 40). The top byte is dropped, so whatever GDI leaves there cannot spoil a
    // comparison.
    const DWORD p = Pixel(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void Surface::Fill(COLORREF cr)
{
    FillRaw((GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr));
}

std::vector<POINT> Surface::Find(COLORREF cr) const
{
    std::vector<POINT> points;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            if (At(x, y) == cr)
                points.push_back({x, y});
    return points;
}

RECT Surface::Bounds(COLORREF cr) const
{
    RECT rc = {0, 0, 0, 0};
    bool bAny = false;
    for (const POINT& pt : Find(cr))
    {
        if (!bAny)
        {
            // The first point seeds the box, since growing from zeros would pin left and top to 0.
            // Right and bottom are exclusive: a single pixel at (4, 7) gives {4, 7, 5, 8}.
            rc = {pt.x, pt.y, pt.x + 1, pt.y + 1};
            bAny = true;
            continue;
        }
        rc.left = std::min<LONG>(rc.left, pt.x);
        rc.top = std::min<LONG>(rc.top, pt.y);
        rc.right = std::max<LONG>(rc.right, pt.x + 1);
        rc.bottom = std::max<LONG>(rc.bottom, pt.y + 1);
    }
    return rc;
}

int Surface::Count(COLORREF cr) const
{
    return static_cast<int>(Find(cr).size());
}

// ---- strips ----------------------------------------------------------------

HBITMAP MakeStrip(int cx, int cy, const std::function<COLORREF(int x, int y)>& pixel)
{
    std::vector<DWORD> bits(static_cast<size_t>(cx) * cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
        {
            const COLORREF cr = pixel(x, y);
            bits[y * cx + x] = (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
        }
    BITMAPINFO bmi = TopDown32Info(cx, cy);
    HDC hScreen = ::GetDC(nullptr);
    // The caller owns this bitmap; AttachStrip passes it on to the button.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
    ::SetDIBits(hScreen, hBitmap, 0, cy, bits.data(), &bmi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, hScreen);
    return hBitmap;
}

HBITMAP MakeFrameStrip(int cx, int cy, const std::vector<COLORREF>& colours)
{
    const int n = static_cast<int>(colours.size());
    // Searches from the last frame for the first start at or left of x. With 765 columns and five
    // colours the starts are 153 apart, so x = 458 is in frame 2 and x = 459 in frame 3. Needs at
    // least one colour.
    return MakeStrip(cx, cy, [&](int x, int) {
        for (int f = n - 1; f >= 0; --f)
            if (x >= cx * f / n)
                return colours[f];
        return colours[0];
    });
}

std::vector<COLORREF> ReadBitmap(HBITMAP hBitmap, int* pcx, int* pcy)
{
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    // GetDIBits requires that the bitmap is not selected into a DC at this time.
    BITMAPINFO bmi = TopDown32Info(bm.bmWidth, bm.bmHeight);
    std::vector<DWORD> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC hScreen = ::GetDC(nullptr);
    ::GetDIBits(hScreen, hBitmap, 0, bm.bmHeight, bits.data(), &bmi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, hScreen);
    std::vector<COLORREF> pixels;
    pixels.reserve(bits.size());
    for (DWORD p : bits)
        pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    *pcx = bm.bmWidth;
    *pcy = bm.bmHeight;
    return pixels;
}

// For (459, 10), red is 203 and green is 1 | 40 = 41; PositionOf rebuilds 203 | 256 = 459 and 41
// >> 2 = 10. From row 64 on, y no longer fits in green and wraps.
COLORREF PositionColour(int x, int y)
{
    // red: low 8 bits of x; green: high 2 bits of x and y; blue fixed.
    return RGB(x & 0xFF, ((x >> 8) & 0x3) | (y << 2), 0x5A);
}

POINT PositionOf(COLORREF cr)
{
    if (GetBValue(cr) != 0x5A)
        return {-1, -1};
    return {static_cast<LONG>(GetRValue(cr) | ((GetGValue(cr) & 0x3) << 8)),
            static_cast<LONG>(GetGValue(cr) >> 2)};
}

// ---- painting and the pointer ------------------------------------------------

void PaintInto(SkinButton& button, HDC hDC, UINT nState)
{
    // Calls DrawItem directly, without a message. Hover is not part of nState; set it with
    // SetHover first.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(button.GetSafeHwnd()));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = nState;
    dis.hwndItem = button.GetSafeHwnd();
    dis.hDC = hDC;
    ::GetClientRect(button.GetSafeHwnd(), &dis.rcItem);
    button.DrawItem(&dis);
}

bool PumpUntil(const std::function<bool()>& done, DWORD nMilliseconds)
{
    // The temporary window objects go between messages, as in the dialog's loop.
    FwPump();
    // Without done the predicate stays false, so the pump runs its full time and !done turns the
    // result into true.
    return FwPumpUntil([&] {
        AfxDeleteTempMaps();
        return done && done();
    }, nMilliseconds) || !done;
}

void PumpFor(DWORD nMilliseconds)
{
    PumpUntil(nullptr, nMilliseconds);
}

void MovePointer(int x, int y)
{
    ::SetCursorPos(x, y);
}

// The event lands wherever the pointer is, so move it first. A press needs its release, or the
// button stays down for the whole desktop.
static void SendMouseButton(DWORD dwFlags)
{
    INPUT input = MouseInput(dwFlags);
    ::SendInput(1, &input, sizeof(input));
}

void PressLeft()
{
    SendMouseButton(MOUSEEVENTF_LEFTDOWN);
}

void ReleaseLeft()
{
    SendMouseButton(MOUSEEVENTF_LEFTUP);
}

bool CursorAlive(HCURSOR hCursor)
{
    // GetIconInfo fails on a destroyed handle; on success it creates bitmap copies that the caller
    // must delete.
    ICONINFO info = {};
    if (!::GetIconInfo(hCursor, &info))
        return false;
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    return true;
}

// ---- ButtonWorld -------------------------------------------------------------

void ButtonWorld::SetUp()
{
    // Keep the pointer off the test windows until a test moves it there.
    MovePointer(5, 5);
    LOGFONTA lf = {};
    // Negative asks for a character height of 16 pixels, not a cell height.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = NONANTIALIASED_QUALITY;  // text pixels are exactly the text colour
    lstrcpyA(lf.lfFaceName, "Tahoma");
    m_hFont = ::CreateFontIndirectA(&lf);
    // On failure gtest skips the test body but still runs TearDown.
    ASSERT_TRUE(m_parent.Open(ORIGIN_X, ORIGIN_Y, 400, 200));
    m_parent.SetCaptionFont(m_hFont);
    ::SetForegroundWindow(m_parent.GetSafeHwnd());
    PumpFor(30);
}

void ButtonWorld::TearDown()
{
    MovePointer(5, 5);
    // Takes the child controls with it, and goes before the font, which the parent hands out until
    // then.
    m_parent.DestroyWindow();
    PumpFor(10);
    ::DeleteObject(m_hFont);
}

void ButtonWorld::AddButton(ProbeButton& button, DWORD dwStyle, LPCSTR lpszText)
{
    // BUTTON_ID must match the ON_BN_CLICKED entry, or m_nClicks stays 0. A width of 153 is one
    // frame of a 765-pixel strip of five.
    HWND hWnd = ::CreateWindowExW(0, L"Button", Wide(lpszText ? lpszText : "").c_str(), dwStyle, 0, 0, 153, 30,
                                  m_parent.GetSafeHwnd(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(BUTTON_ID)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    // A failed assertion leaves only AddButton; the calling test goes on.
    ASSERT_NE(nullptr, hWnd);
    ASSERT_TRUE(button.SubclassWindow(hWnd));
}

// UpdateWindow sends WM_PAINT past the queue, so no pumping is needed before checking the result.
void ButtonWorld::RepaintNow(SkinButton& button)
{
    ::InvalidateRect(button.GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(button.GetSafeHwnd());
}
