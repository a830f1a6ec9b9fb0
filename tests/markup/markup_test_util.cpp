#include "tests/markup/markup_test_util.h"
#include "tests/support/top_down_dib.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

int Image::Count(COLORREF cr, int left, int top, int right, int bottom) const
{
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, nHeight); ++y)
        for (int x = std::max(left, 0); x < std::min(right, nWidth); ++x)
            n += At(x, y) == cr;
    return n;
}

int Image::CountOther(COLORREF cr, int left, int top, int right, int bottom) const
{
    int nInside = (std::min(bottom, nHeight) - std::max(top, 0)) * (std::min(right, nWidth) - std::max(left, 0));
    return std::max(nInside, 0) - Count(cr, left, top, right, bottom);
}

RECT Image::InkBox(COLORREF crBackground) const
{
    RECT rc = { nWidth, nHeight, 0, 0 };
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            if (At(x, y) != crBackground) {
                rc.left = std::min<LONG>(rc.left, x);
                rc.top = std::min<LONG>(rc.top, y);
                rc.right = std::max<LONG>(rc.right, x + 1);
                rc.bottom = std::max<LONG>(rc.bottom, y + 1);
            }
    if (rc.left >= rc.right)
        SetRectEmpty(&rc);
    return rc;
}

namespace {

// A top-down 32-bit DIB section selected into a memory DC, filled through
// GDI and copied out as an Image.
struct DibDC : TopDownDib
{
    DibDC(int width, int height) : TopDownDib(width, height) {}

    void Fill(COLORREF cr)
    {
        HBRUSH hBrush = CreateSolidBrush(cr);
        RECT rc = { 0, 0, Width(), Height() };
        FillRect(Dc(), &rc, hBrush);
        DeleteObject(hBrush);
    }
    Image ToImage() const
    {
        const DWORD* pBits = Bits();
        Image image;
        image.nWidth = Width();
        image.nHeight = Height();
        image.pixels.resize(static_cast<size_t>(Width()) * Height());
        for (size_t i = 0; pBits && i < image.pixels.size(); ++i) {
            DWORD p = pBits[i];
            image.pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
        return image;
    }
};

} // namespace

Image CaptureDC(HDC hDC, int x, int y, int w, int h)
{
    DibDC dib(w, h);
    BitBlt(dib.Dc(), 0, 0, w, h, hDC, x, y, SRCCOPY);
    return dib.ToImage();
}

Image CaptureScreen(int x, int y, int w, int h)
{
    HDC hScreen = GetDC(nullptr);
    Image image = CaptureDC(hScreen, x, y, w, h);
    ReleaseDC(nullptr, hScreen);
    return image;
}

Image PrintClient(HWND hLabel, COLORREF crFill)
{
    RECT rc = {};
    GetClientRect(hLabel, &rc);
    DibDC dib(rc.right, rc.bottom);
    dib.Fill(crFill);
    SendMessageA(hLabel, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.Dc()), PRF_CLIENT);
    return dib.ToImage();
}

Image RenderReference(int w, int h, COLORREF crBackground, const std::function<void(HDC)>& draw)
{
    DibDC dib(w, h);
    dib.Fill(crBackground);
    draw(dib.Dc());
    return dib.ToImage();
}

SIZE MeasureText(const LOGFONTA& lf, const char* psz, int nLen)
{
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(hScreen);
    ReleaseDC(nullptr, hScreen);
    HFONT hFont = CreateFontIndirectA(&lf);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    SIZE size = {};
    GetTextExtentPoint32A(hDC, psz, nLen < 0 ? static_cast<int>(strlen(psz)) : nLen, &size);
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    DeleteDC(hDC);
    return size;
}

TEXTMETRICA FontMetrics(const LOGFONTA& lf)
{
    HDC hDC = CreateCompatibleDC(nullptr);
    HFONT hFont = CreateFontIndirectA(&lf);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    TEXTMETRICA tm = {};
    GetTextMetricsA(hDC, &tm);
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    DeleteDC(hDC);
    return tm;
}

void DrawReferenceText(HDC hDC, const LOGFONTA& lf, int x, int y, const char* psz,
                       COLORREF crText, COLORREF crBack)
{
    HFONT hFont = CreateFontIndirectA(&lf);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    SetTextColor(hDC, crText);
    SetBkColor(hDC, crBack);
    SetBkMode(hDC, OPAQUE);
    TextOutA(hDC, x, y, psz, static_cast<int>(strlen(psz)));
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
}

LOGFONTA TestFont(int nHeight, int nWeight)
{
    LOGFONTA lf = {};
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(lf.lfFaceName, "SimSun");
    return lf;
}

std::string MakeTempFolder(const char* pszName)
{
    char szTemp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, szTemp);
    char szFolder[MAX_PATH] = {};
    snprintf(szFolder, sizeof(szFolder), "%smarkup_%s_%lu", szTemp, pszName,
             static_cast<unsigned long>(GetTickCount()));
    CreateDirectoryA(szFolder, nullptr);
    return szFolder;
}

const RecordedRun* RecordingLabel::FindRun(const char* psz) const
{
    for (const RecordedRun& run : runs)
        if (run.text == psz)
            return &run;
    return nullptr;
}

void RecordingLabel::OnDrawRun(HDC hMemDC, const char* pRun, int nRunLen)
{
    RecordedRun run = {};
    run.text.assign(pRun, nRunLen);
    GetObjectA(GetCurrentObject(hMemDC, OBJ_FONT), sizeof(run.lf), &run.lf);
    run.crText = GetTextColor(hMemDC);
    run.crBack = GetBkColor(hMemDC);
    run.nBkMode = GetBkMode(hMemDC);
    run.nLineTop = m_nLineTop;
    runs.push_back(run);
}

namespace {

const char HOST_CLASS[] = "MarkupTestHost";

} // namespace

LabelHost::LabelHost(COLORREF crBackground, int x, int y, int w, int h)
{
    m_hBrush = CreateSolidBrush(crBackground);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = HOST_CLASS;
    UnregisterClassA(HOST_CLASS, wc.hInstance);
    wc.hbrBackground = m_hBrush;
    RegisterClassA(&wc);
    m_wnd.CreateEx(WS_EX_TOPMOST, HOST_CLASS, "markup test host", WS_POPUP | WS_VISIBLE,
                   x, y, w, h, nullptr, nullptr);
    SetForegroundWindow(m_wnd.m_hWnd);
    FwPump();
}

LabelHost::~LabelHost()
{
    for (HWND hChild : m_children)
        if (IsWindow(hChild))
            DestroyWindow(hChild);
    m_wnd.DestroyWindow();
    UnregisterClassA(HOST_CLASS, GetModuleHandleA(nullptr));
    DeleteObject(m_hBrush);
    for (HFONT hFont : m_fonts)
        DeleteObject(hFont);
    FwPump();
}

POINT LabelHost::Origin() const
{
    POINT pt = { 0, 0 };
    ClientToScreen(m_wnd.m_hWnd, &pt);
    return pt;
}

HWND LabelHost::AddLabel(MarkupLabel* pLabel, const char* pszText, int x, int y, int w, int h,
                         DWORD dwExStyle, BOOL bVisible, const LOGFONTA* pFont)
{
    static int s_nId = 100;
    HWND hChild = CreateWindowExA(dwExStyle, "STATIC", pszText,
                                  WS_CHILD | SS_LEFT | (bVisible ? WS_VISIBLE : 0), x, y, w, h,
                                  m_wnd.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(++s_nId)),
                                  GetModuleHandleA(nullptr), nullptr);
    LOGFONTA lf = pFont ? *pFont : TestFont();
    HFONT hFont = CreateFontIndirectA(&lf);
    m_fonts.push_back(hFont);
    SendMessageA(hChild, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    m_children.push_back(hChild);
    pLabel->SubclassWindow(hChild);
    return hChild;
}

void LabelHost::Paint()
{
    RedrawWindow(m_wnd.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    FwPump();
}

void MovePointer(int xScreen, int yScreen)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(xScreen, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(yScreen, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
    // The move arrives through the display server: wait until it has.
    FwPumpUntil([&] {
        POINT pt = {};
        GetCursorPos(&pt);
        return pt.x == xScreen && pt.y == yScreen;
    });
    FwPump(50);
}

void ClickPointer()
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
    FwPump(150);
}
