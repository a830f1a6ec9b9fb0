/*
 * Gives the markup tests pixel images, reference drawings, a host window and a record of the text
 * that labels draw. Images are read out of a top-down 32-bit DIB that GDI draws into first. Text
 * recording and adjusted measuring overwrite this executable's gdi32 import slots, so they take
 * effect for the label code and the test code alike. A test builds a LabelHost, adds labels to it
 * and calls Paint; each TextOutW is then matched to a recording label by its memory DC. The label
 * list and the saved function pointers are unlocked globals, so labels must be created, drawn and
 * destroyed on one thread.
 */
#include "tests/markup/markup_test_util.h"
#include "tests/support/program_text.h"
#include "tests/support/test_bed.h"
#include "tests/support/top_down_dib.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

// Clips the rectangle to the image before reading, because At does no bounds check. A rectangle
// that is empty or lies outside the image counts 0.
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
    // Takes the clipped area and subtracts the matching pixels. For a 10 x 10 image and the
    // rectangle 5, 5, 20, 20 the area is 25; if 20 of those pixels are cr, the result is 5.
    int nInside = (std::min(bottom, nHeight) - std::max(top, 0)) * (std::min(right, nWidth) - std::max(left, 0));
    return std::max(nInside, 0) - Count(cr, left, top, right, bottom);
}

RECT Image::InkBox(COLORREF crBackground) const
{
    // Starts inverted, so the first differing pixel sets all four edges and an image without one
    // still has left >= right at the end. Right and bottom are exclusive: a single pixel at (3, 5)
    // gives 3, 5, 4, 6.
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
        // Without bits the image keeps its size and its pixels stay 0, so it compares as black
        // rather than as an empty image.
        for (size_t i = 0; pBits && i < image.pixels.size(); ++i) {
            DWORD p = pBits[i];
            // The DIB keeps red in the high colour byte and a COLORREF keeps it in the low one, so
            // the channels are swapped: 0x00FF8000 becomes 0x000080FF.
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
    // SendMessageW returns only after the label has handled the message, so the DIB is complete
    // when it is copied out.
    SendMessageW(hLabel, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.Dc()), PRF_CLIENT);
    return dib.ToImage();
}

Image RenderReference(int w, int h, COLORREF crBackground, const std::function<void(HDC)>& draw)
{
    DibDC dib(w, h);
    dib.Fill(crBackground);
    draw(dib.Dc());
    return dib.ToImage();
}

HFONT CreateTestFont(const LOGFONTA& lf)
{
    LOGFONTW lfWide = WideLogFont(lf);
    return CreateFontIndirectW(&lfWide);
}

// nLen counts bytes of the narrow text, and a negative value means up to the terminator. GDI gets
// the length of the converted text instead, which is shorter when a character takes two bytes. The
// extent call goes through the import slot, so a living MeasuredAsOnWindows changes this result
// too.
SIZE MeasureText(const LOGFONTA& lf, const char* psz, int nLen)
{
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(hScreen);
    ReleaseDC(nullptr, hScreen);
    HFONT hFont = CreateTestFont(lf);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    SIZE size = {};
    std::wstring text = Wide(std::string(psz, nLen < 0 ? strlen(psz) : static_cast<size_t>(nLen)));
    GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &size);
    // A font cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    DeleteDC(hDC);
    return size;
}

TEXTMETRICW FontMetrics(const LOGFONTA& lf)
{
    HDC hDC = CreateCompatibleDC(nullptr);
    HFONT hFont = CreateTestFont(lf);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    TEXTMETRICW tm = {};
    GetTextMetricsW(hDC, &tm);
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
    DeleteDC(hDC);
    return tm;
}

void DrawReferenceText(HDC hDC, const LOGFONTA& lf, int x, int y, const char* psz,
                       COLORREF crText, COLORREF crBack)
{
    HFONT hFont = CreateTestFont(lf);
    HGDIOBJ hOld = SelectObject(hDC, hFont);
    SetTextColor(hDC, crText);
    SetBkColor(hDC, crBack);
    // Opaque mode makes TextOutW fill the character cells with crBack; in transparent mode that
    // colour would have no effect.
    SetBkMode(hDC, OPAQUE);
    std::wstring text = Wide(psz);
    TextOutW(hDC, x, y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(hDC, hOld);
    DeleteObject(hFont);
}

LOGFONTA TestFont(int nHeight, int nWeight)
{
    LOGFONTA lf = {};
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "SimSun");
    return lf;
}

std::string MakeTempFolder(const char* pszName)
{
    WCHAR szTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szTemp);
    char szFolder[MAX_PATH] = {};
    // GetTempPathW returns a path ending in a backslash, so the name follows it directly. The tick
    // count keeps apart folders made at different times under the same name.
    snprintf(szFolder, sizeof(szFolder), "%smarkup_%s_%lu", Gbk(szTemp).c_str(), pszName,
             static_cast<unsigned long>(GetTickCount()));
    testfiles::MakeDirs(szFolder);
    return szFolder;
}

// Walks the import table of the running executable in memory. Returns null when the function is
// not imported by name from gdi32.dll, so callers must check before swapping.
ULONG_PTR* Gdi32ImportSlot(const char* pszName)
{
    BYTE* pBase = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        pBase + reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* pImport = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
             pBase + imports.VirtualAddress);
         pImport->Name; ++pImport) {
        if (lstrcmpiA(reinterpret_cast<const char*>(pBase + pImport->Name), "gdi32.dll") != 0)
            continue;
        // Two parallel arrays describe the imports: one still holds the names, the other the
        // addresses the loader filled in. Advancing both together makes the name found at one
        // index give the slot at the same index.
        const IMAGE_THUNK_DATA* pName = reinterpret_cast<const IMAGE_THUNK_DATA*>(pBase + pImport->OriginalFirstThunk);
        IMAGE_THUNK_DATA* pAddress = reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pImport->FirstThunk);
        for (; pName->u1.AddressOfData; ++pName, ++pAddress) {
            // An import by ordinal has no name record, so its value must not be followed as an
            // offset.
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME* pByName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
                pBase + pName->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(pByName->Name), pszName) == 0)
                return &pAddress->u1.Function;
        }
    }
    return nullptr;
}

ULONG_PTR SwapImport(ULONG_PTR* pSlot, ULONG_PTR value)
{
    DWORD dwProtect = 0;
    // The page with the import addresses may be read-only, so it is made writable for the exchange
    // and then gets its former protection back. pSlot must not be null.
    VirtualProtect(pSlot, sizeof(*pSlot), PAGE_READWRITE, &dwProtect);
    ULONG_PTR old = *pSlot;
    *pSlot = value;
    VirtualProtect(pSlot, sizeof(*pSlot), dwProtect, &dwProtect);
    return old;
}

RasterTestFont::RasterTestFont() : strFile(NativePath(MARKUP_RASTER_FONT_FILE))
{
    if (testbed::FromKit()) {
        char szWindows[MAX_PATH] = {};
        ::GetWindowsDirectoryA(szWindows, MAX_PATH);
        strFile = std::string(szWindows) + "\\Fonts\\sserife.fon";
    }
    // A missing file leaves nAdded at 0, which also tells the destructor that there is nothing to
    // remove. The font description below is filled in either way.
    if (testfiles::Exists(strFile))
        nAdded = AddFontResourceExW(Wide(strFile).c_str(), FR_PRIVATE, nullptr);
    lf.lfHeight = -13;
    lf.lfCharSet = ANSI_CHARSET;
    strcpy(lf.lfFaceName, "MS Sans Serif");
}

RasterTestFont::~RasterTestFont()
{
    if (nAdded)
        RemoveFontResourceExW(Wide(strFile).c_str(), FR_PRIVATE, nullptr);
}

namespace {

using ExtentProc = BOOL(WINAPI*)(HDC, LPCWSTR, int, LPSIZE);
ExtentProc g_pfnExtent = nullptr;

// Calls the real function, then widens the result once per string: characters 40 wide with an
// overhang of 1 give 41. Empty strings and failed calls pass through unchanged.
BOOL WINAPI ExtentWithOverhangOnce(HDC hDC, LPCWSTR psz, int nLen, LPSIZE pSize)
{
    BOOL bOk = g_pfnExtent(hDC, psz, nLen, pSize);
    TEXTMETRICW tm = {};
    if (bOk && nLen > 0 && GetTextMetricsW(hDC, &tm))
        pSize->cx += tm.tmOverhang;
    return bOk;
}

} // namespace

// Only one such object may live at a time. A second would save the replacement as the original,
// and ExtentWithOverhangOnce would then call itself without end.
MeasuredAsOnWindows::MeasuredAsOnWindows() : pSlot(Gdi32ImportSlot("GetTextExtentPoint32W"))
{
    if (pSlot)
        g_pfnExtent = reinterpret_cast<ExtentProc>(
            SwapImport(pSlot, reinterpret_cast<ULONG_PTR>(&ExtentWithOverhangOnce)));
}

MeasuredAsOnWindows::~MeasuredAsOnWindows()
{
    if (pSlot)
        SwapImport(pSlot, reinterpret_cast<ULONG_PTR>(g_pfnExtent));
}

namespace {

// Not owned: the constructor of each label adds it and the destructor takes it out.
std::vector<RecordingLabel*> g_recordingLabels;

using TextOutProc = BOOL(WINAPI*)(HDC, int, int, LPCWSTR, int);
// The real TextOutW; being non-null also marks the recorder as installed. The slot is not restored
// afterwards.
TextOutProc g_pfnTextOut = nullptr;

BOOL WINAPI RecordTextOut(HDC hDC, int x, int y, LPCWSTR psz, int nLen)
{
    for (RecordingLabel* pLabel : g_recordingLabels) {
        // A null hDC must be skipped, since it would equal the memory DC of a label that has none
        // yet.
        if (!hDC || pLabel->MemDC() != hDC)
            continue;
        DrawnLine line = {};
        line.text = nLen > 0 ? Gbk(psz, nLen) : std::string();
        line.x = x;
        line.y = y;
        LOGFONTW lfWide = {};
        // Font, colours and mode are read from the DC at the moment of the call, because the label
        // may change them before its next piece of text.
        GetObjectW(GetCurrentObject(hDC, OBJ_FONT), sizeof(lfWide), &lfWide);
        line.lf = ProgramLogFont(lfWide);
        line.crText = GetTextColor(hDC);
        line.crBack = GetBkColor(hDC);
        line.nBkMode = GetBkMode(hDC);
        pLabel->lines.push_back(line);
    }
    return g_pfnTextOut(hDC, x, y, psz, nLen);
}

// Points this executable's import of gdi32's TextOutW, through which the
// label draws, at RecordTextOut.
void RouteTextOutThroughRecorder()
{
    // Installing twice would save RecordTextOut as its own original and make it recurse.
    if (g_pfnTextOut)
        return;
    if (ULONG_PTR* pSlot = Gdi32ImportSlot("TextOutW"))
        g_pfnTextOut = reinterpret_cast<TextOutProc>(SwapImport(pSlot, reinterpret_cast<ULONG_PTR>(&RecordTextOut)));
}

} // namespace

RecordingLabel::RecordingLabel()
{
    RouteTextOutThroughRecorder();
    EXPECT_NE(nullptr, g_pfnTextOut) << "the import of TextOutW was not found";
    g_recordingLabels.push_back(this);
}

RecordingLabel::~RecordingLabel()
{
    // Taken off the list before the window goes, so nothing drawn during destruction is recorded
    // into a dying label.
    g_recordingLabels.erase(std::remove(g_recordingLabels.begin(), g_recordingLabels.end(), this),
                            g_recordingLabels.end());
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

const DrawnLine* RecordingLabel::FindLine(const char* psz) const
{
    for (const DrawnLine& line : lines)
        if (line.text == psz)
            return &line;
    return nullptr;
}

namespace {

// The same class name in two forms, narrow for CWnd::CreateEx and wide for the registration; they
// must stay equal.
const char HOST_CLASS[] = "MarkupTestHost";
const WCHAR HOST_CLASS_W[] = L"MarkupTestHost";

} // namespace

LabelHost::LabelHost(COLORREF crBackground, int x, int y, int w, int h)
{
    m_hBrush = CreateSolidBrush(crBackground);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = HOST_CLASS_W;
    // Registration fails while the class name is taken, and the window would then get the earlier
    // brush, so a leftover class is removed first.
    UnregisterClassW(HOST_CLASS_W, wc.hInstance);
    wc.hbrBackground = m_hBrush;
    RegisterClassW(&wc);
    m_wnd.CreateEx(WS_EX_TOPMOST, HOST_CLASS, "markup test host", WS_POPUP | WS_VISIBLE,
                   x, y, w, h, nullptr, nullptr);
    SetForegroundWindow(m_wnd.m_hWnd);
    FwPump();
}

LabelHost::~LabelHost()
{
    // Labels may have destroyed their windows already, hence the check. The class can be
    // unregistered only once its window is gone, and the fonts are deleted after the controls that
    // used them.
    for (HWND hChild : m_children)
        if (IsWindow(hChild))
            DestroyWindow(hChild);
    m_wnd.DestroyWindow();
    UnregisterClassW(HOST_CLASS_W, GetModuleHandleW(nullptr));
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
    // Shared by all hosts, so control ids run on from 101 and do not repeat within the process.
    static int s_nId = 100;
    HWND hChild = CreateWindowExW(dwExStyle, L"STATIC", Wide(pszText ? pszText : "").c_str(),
                                  WS_CHILD | SS_LEFT | (bVisible ? WS_VISIBLE : 0), x, y, w, h,
                                  m_wnd.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(++s_nId)),
                                  GetModuleHandleW(nullptr), nullptr);
    LOGFONTA lf = pFont ? *pFont : TestFont();
    HFONT hFont = CreateTestFont(lf);
    // A static control does not take ownership of the font it is sent, so the host keeps it until
    // its own destructor.
    m_fonts.push_back(hFont);
    SendMessageW(hChild, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    m_children.push_back(hChild);
    // Bound last, so the control already has its text and font when the label takes over its
    // messages.
    pLabel->SubclassWindow(hChild);
    return hChild;
}

void LabelHost::Paint()
{
    // RDW_UPDATENOW paints before the call returns; the pump then handles whatever messages were
    // posted meanwhile.
    RedrawWindow(m_wnd.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    FwPump();
}

void MovePointer(int xScreen, int yScreen)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute moves use a 0 to 65535 scale across the primary screen. On a screen 1920 wide, x =
    // 960 becomes 960 * 65535 / 1919, rounded to 32785.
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
    // The cursor position can be right before the windows have handled their mouse messages, so
    // pumping goes on a little longer.
    FwPump(50);
}

void ClickPointer()
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Press and release go in one call, so no other input can come between them.
    SendInput(2, inputs, sizeof(INPUT));
    FwPump(150);
}
