/*
 * Supplies the benchmarks with repeatable input (pixels, bitmaps, text) and a real window to
 * measure on. Pixel images come from FacePixels or RunsPixels and become GDI bitmaps through
 * MakeTestBitmap; FetchLikeCreateRegion reads a bitmap back in its own format. BenchHost owns the
 * parent window, and its children, the WM_GETFONT answer and the callers of DialogFont share one
 * cached font. Controls placed on host children must be gone before the host is destroyed.
 */
#include "bench/fixtures.h"

#include "framework/keyboard_cues.h"
#include "res/resource.h"
#include "tests/support/top_down_dib.h"

#include <string.h>

namespace {

// DefWindowProc would answer WM_GETFONT with null, so paint code that asks its parent for a font
// would fall back to another one and measure different text.
LRESULT CALLBACK HostProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    switch (nMsg) {
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(DialogFont());
    case WM_ERASEBKGND:
        return TRUE;  // the benchmarks draw over it; nothing to see
    default:
        return DefWindowProcA(hWnd, nMsg, wParam, lParam);
    }
}

}  // namespace

Pixels FacePixels()
{
    Pixels face;
    face.nWidth = 153;
    face.nHeight = 30;
    face.data.resize(153 * 30);
    HBITMAP hStrip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_TOOL1));
    bool bLoaded = false;
    if (hStrip) {
        BITMAP bm = {};
        GetObjectA(hStrip, sizeof bm, &bm);
        std::vector<DWORD> strip;
        // The copy below reads 153 pixels from each of 30 rows, so a smaller bitmap leaves the
        // strip empty and the gradient is used instead.
        if (bm.bmHeight >= 30 && bm.bmWidth >= 153)
            strip = TopDown32Pixels(hStrip, bm.bmWidth, bm.bmHeight);
        bLoaded = !strip.empty();
        DeleteObject(hStrip);
        // Rows are copied singly because the strip is wider than one frame: row 1 starts at
        // strip[bmWidth] but goes to face[153].
        if (bLoaded)
            for (int y = 0; y < 30; ++y)
                memcpy(&face.data[y * 153], &strip[static_cast<size_t>(y) * bm.bmWidth], 153 * 4);
    }
    if (!bLoaded)
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 153; ++x)
                face.data[y * 153 + x] = RGB(20 + y * 4, 40 + x, 200);
    // The strips hold no magenta; neither may the fallback.
    for (DWORD& v : face.data)
        if ((v & 0xFFFFFF) == 0xFF00FF)
            v ^= 1;
    return face;
}

// Needs nRuns no greater than nWidth, so that the period is at least 1. With 300 pixels and 30
// runs the period is 10: row 0 has keys at x = 0, 10, 20, row 1 at 7, 8, 17, 18. With nRuns 0 no
// key pixel is set, and the period nWidth + 1 merely keeps the modulo valid.
Pixels RunsPixels(int nWidth, int nHeight, int nRuns)
{
    Pixels image;
    image.nWidth = nWidth;
    image.nHeight = nHeight;
    image.data.resize(static_cast<size_t>(nWidth) * nHeight);
    const int nPeriod = nRuns > 0 ? nWidth / nRuns : nWidth + 1;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            // One key pixel or two per period, at a position that shifts with
            // the row: nRuns runs in each row, each row different from the last.
            const int nPhase = (x + 3 * y) % nPeriod;
            const bool bKey = nRuns > 0 && nPhase < 1 + (y % 2);
            // The low byte of an ordinary pixel is fixed at 0x40, so none can equal the key
            // 0xFF00FF by chance.
            image.data[static_cast<size_t>(y) * nWidth + x] =
                bKey ? 0xFF00FF : (((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x40);
        }
    }
    return image;
}

HBITMAP MakeTestBitmap(const Pixels& pixels, int nBitCount)
{
    HDC hScreen = GetDC(nullptr);
    HBITMAP hBitmap = nBitCount == 32
        ? CreateCompatibleBitmap(hScreen, pixels.nWidth, pixels.nHeight)
        : CreateBitmap(pixels.nWidth, pixels.nHeight, 1, nBitCount, nullptr);
    if (hBitmap) {
        BITMAPINFO bi = TopDown32Info(pixels.nWidth, pixels.nHeight);
        // SetDIBits converts the 32-bit source to the depth of the bitmap, so both kinds take the
        // same pixel data.
        SetDIBits(hScreen, hBitmap, 0, pixels.nHeight, pixels.data.data(), &bi, DIB_RGB_COLORS);
    }
    ReleaseDC(nullptr, hScreen);
    return hBitmap;
}

// pBits must have room for the whole image in the bitmap's own format, as no size is passed: 153 x
// 30 at 32 bits takes 18360 bytes.
void FetchLikeCreateRegion(HBITMAP hBitmap, void* pBits)
{
    BITMAP bm;
    GetObjectA(hBitmap, sizeof bm, &bm);
    DibFormat f;
    // The zeroed bit count makes the first GetDIBits fill in the header only; the second call then
    // relies on that header for its format and row count.
    memset(&f, 0, sizeof f);
    f.header.biSize = sizeof(BITMAPINFOHEADER);
    HDC hIC = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    GetDIBits(hIC, hBitmap, 0, bm.bmHeight, nullptr, reinterpret_cast<BITMAPINFO*>(&f), DIB_RGB_COLORS);
    GetDIBits(hIC, hBitmap, 0, f.header.biHeight, pBits, reinterpret_cast<BITMAPINFO*>(&f), DIB_RGB_COLORS);
    DeleteDC(hIC);
}

HFONT DialogFont()
{
    // Created on first use and kept for later calls, so callers must not delete it. After a failed
    // creation the next call tries again.
    static HFONT hFont = nullptr;
    if (!hFont) {
        LOGFONTA lf = {};
        lf.lfHeight = -12;  // 9 points at 96 dots per inch
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = GB2312_CHARSET;
        strcpy(lf.lfFaceName, "宋体");
        hFont = CreateFontIndirectA(&lf);
    }
    return hFont;
}

// The fixed seed gives the same text for the same size on each run, which keeps runs comparable.
// Only whole pieces are added, so no tag is cut; the first that does not fit ends the text. The
// longest piece has 43 bytes, so a request for 1024 yields 982 to 1024.
std::string MixedMarkup(size_t nBytes)
{
    static const char* const pieces[] = {
        "<B>bold</B> words ",
        "<I>italic text</I> ",
        "<U>underlined</U> and ",
        "<FONT COLOR=\"#C03020\">red</FONT> ",
        "<FONT FACE=\"Tahoma\" SIZE=\"2\">larger</FONT> ",
        "<A HREF=\"help.htm\">a link</A> ",
        "then <BR>",
        "plain words in a row ",
        "&amp; &lt;not a tag&gt; ",
        "H<SUB>2</SUB>O and x<SUP>2</SUP> ",
        "<CENTER>centred</CENTER> ",
        "<BIG>big</BIG> <SMALL>small</SMALL> ",
        "<CODE>code()</CODE> ",
        "<STRIKE>gone</STRIKE> ",
        "移动存储 <B>安全</B> ",
        "<FONT BGCOLOR=\"yellow\">marked</FONT> ",
        "<HR>",
    };
    const size_t nPieces = sizeof pieces / sizeof pieces[0];
    std::string text;
    unsigned int nSeed = 12345;
    for (;;) {
        nSeed = nSeed * 1103515245u + 12345u;
        // Picks from the upper bits, since the low bits of such a generator repeat after very few
        // steps.
        const char* pszPiece = pieces[(nSeed >> 16) % nPieces];
        // Rules are rarer than the rest.
        if (pszPiece[1] == 'H' && (nSeed >> 8) % 4 != 0)
            continue;
        const size_t nLen = strlen(pszPiece);
        if (text.size() + nLen > nBytes)
            break;
        text += pszPiece;
    }
    return text;
}

std::string PlainWords(HFONT hFont, const RECT& rc)
{
    static const char* const words[] = {"the", "launcher", "starts", "tools", "from", "a", "stick",
                                        "移动存储", "安全", "program", "window", "of", "eight", "buttons"};
    HDC hDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    std::string text, next;
    for (size_t i = 0;; ++i) {
        next = text;
        if (!next.empty())
            next += ' ';
        // i * 7 alone would alternate between words 0 and 7 of the 14; i / 3 shifts the pick,
        // giving 0, 7, 0, 8, 1, 8 for the first six.
        next += words[(i * 7 + i / 3) % (sizeof words / sizeof words[0])];
        // DT_CALCRECT overwrites the rectangle, so each measurement starts from a fresh copy with
        // the original width.
        RECT rcCalc = rc;
        DrawTextA(hDC, next.c_str(), -1, &rcCalc, DT_WORDBREAK | DT_CALCRECT);
        // The length limit ends the loop even if the measured height never outgrows rc. The word
        // that overflowed is dropped, as text still holds the last fit.
        if (rcCalc.bottom - rcCalc.top > rc.bottom - rc.top || next.size() > 100000)
            break;
        text = next;
    }
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return text;
}

BenchHost::BenchHost() : m_hWnd(nullptr)
{
    // The class is registered once per process because each benchmark group makes its own host,
    // and a second registration of the name would fail.
    static bool bRegistered = false;
    if (!bRegistered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = "VelmoraBenchHost";
        bRegistered = RegisterClassA(&wc) != 0;
    }
    m_hWnd = CreateWindowExA(0, "VelmoraBenchHost", "Velmora bench host",
                             WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800, 600,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_hWnd)
        m_wnd.SubclassWindow(m_hWnd);
    // Handles the messages already queued for the new window here, before a caller starts timing.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

BenchHost::~BenchHost()
{
    if (m_hWnd) {
        // The wrapper lets go first, so that it is no longer attached while the window is being
        // destroyed.
        m_wnd.UnsubclassWindow();
        DestroyWindow(m_hWnd);
    }
}

HWND BenchHost::CreateChild(const char* pszClass, DWORD dwStyle, int nId, int x, int y, int cx, int cy)
{
    // For a child window the menu argument carries the control id.
    HWND hChild = CreateWindowExA(0, pszClass, "", WS_CHILD | WS_VISIBLE | dwStyle, x, y, cx, cy, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)),
                                  GetModuleHandleA(nullptr), nullptr);
    if (hChild)
        SendMessageA(hChild, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    return hChild;
}

// The message is built by hand and only noted, neither posted nor dispatched here, so this
// function itself does not move the focus.
void PressTabIn(HWND hWnd)
{
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    AfxNoteKeyboardUse(&msg);
}
