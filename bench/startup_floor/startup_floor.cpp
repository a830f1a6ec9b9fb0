// The floor of the start-up benchmark: what starting Velmora.exe asks of the
// platform, done by plain Win32 in the same order, with the same resources
// (the launcher's resource script: its template, icon, string and bitmaps),
// ending in the same painted window. No class layer, and no checks beyond
// what it needs to run. The benchmark starts it from the same stick folder
// and watches its window as it does Velmora's, so what Velmora takes above
// this is the cost of our own code, not of the platform.
//
// In order, as the launcher does it:
//   (constructor)   the DLL search narrowed, by the launcher's own code
//                   (framework/shipped_program.h), which also gives the
//                   floor the launcher's load configuration
//   WinMain         multibyte code page, the two folders, the window's
//                   members (colours, the label's hand cursor, the icon),
//                   the dialog from template 102 and its modal loop
//   InitLauncher    WM_INITDIALOG: the label and the buttons subclassed (the
//                   label's tooltip window), the About entry, the icon, the
//                   hand cursor, background and strips, size, centre, the 24
//                   look-ups of setup.ini
//   PreTranslate    each button's tooltip window, made on its first message
//   EraseBackground the background composed off-screen, one blit
//   DrawButton      each face composed off-screen, its region, one blit
//
// Every text call is the wide form, our GBK texts converted with code page 936
// whatever the machine's: that is how the program speaks to the system.
#include "framework/win32.h"
#include "framework/shipped_program.h"

#include "res/resource.h"

#include <mbctype.h>
#include <objbase.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

const int kButtons = 8;
const COLORREF kKey = RGB(255, 0, 255);
const COLORREF kOutline = RGB(0, 0, 255);

struct Button
{
    HWND hWnd;
    WNDPROC pfnOld;
    HBITMAP hStrip;
    HWND hToolTip;  // made on the first message that reaches the button
    BOOL bHover;
    BOOL bTracking;
    COLORREF crText;
};

HINSTANCE g_hInst;
HWND g_hDlg;
std::string g_strProgramDir;
std::string g_strSystemDrive;
HICON g_hAppIcon;
HCURSOR g_hLabelCursor;
HCURSOR g_hHandCursor;
HBITMAP g_hBackground;
WNDPROC g_pfnLabelOld;
HWND g_hLabelToolTip;
Button g_buttons[kButtons];  // control 1000 first
std::string g_strToolPath[kButtons];
std::string g_strToolDescription[kButtons];
std::string g_strToolDefaultPath[kButtons];
COLORREF g_crLabelBack;
COLORREF g_crLabelFore;

std::wstring Wide(const std::string& str)
{
    const int n = MultiByteToWideChar(936, 0, str.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    MultiByteToWideChar(936, 0, str.c_str(), -1, &w[0], n);
    w.resize(wcslen(w.c_str()));
    return w;
}

std::string Gbk(const wchar_t* psz)
{
    const int n = WideCharToMultiByte(936, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(936, 0, psz, -1, &s[0], n, nullptr, nullptr);
    s.resize(strlen(s.c_str()));
    return s;
}

// Cursor 106 of the help program, copied before the module goes.
HCURSOR LoadHandCursor()
{
    wchar_t szDir[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(szDir, MAX_PATH);
    HMODULE hModule = LoadLibraryW(Wide(Gbk(szDir) + "\\winhlp32.exe").c_str());
    if (!hModule)
        return nullptr;
    HCURSOR hCursor = nullptr;
    if (HCURSOR hShared = LoadCursorW(hModule, MAKEINTRESOURCEW(106)))
        hCursor = CopyIcon(hShared);
    FreeLibrary(hModule);
    return hCursor;
}

Button* ButtonOf(HWND hWnd)
{
    for (Button& b : g_buttons) {
        if (b.hWnd == hWnd)
            return &b;
    }
    return nullptr;
}

// The common controls as the launcher has them: COMCTL32.DLL loaded by its
// full path in the system folder at the first use, and kept.
HMODULE CommonControls()
{
    static HMODULE s_hModule = [] {
        wchar_t szPath[MAX_PATH + 32] = {};
        UINT n = GetSystemDirectoryW(szPath, MAX_PATH);
        wcscpy(szPath + n, L"\\comctl32.dll");
        return LoadLibraryExW(szPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }();
    return s_hModule;
}

template <typename Fn>
Fn CommonControl(const char* pszName)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(CommonControls(), pszName)));
}

HWND CreateToolTip(HWND hParent)
{
    return CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, hParent, nullptr, g_hInst, nullptr);
}

// ---- the controls' own procedures ------------------------------------------

LRESULT CALLBACK LabelProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // Hidden and empty: nothing of it shows, and it erases nothing.
    if (nMsg == WM_ERASEBKGND)
        return TRUE;
    return CallWindowProcW(g_pfnLabelOld, hWnd, nMsg, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    Button& b = *ButtonOf(hWnd);
    switch (nMsg) {
    case WM_MOUSEMOVE:
        if (!b.bTracking) {
            if (!b.bHover) {
                b.bHover = TRUE;
                InvalidateRect(hWnd, nullptr, TRUE);
            }
            TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hWnd, 1};
            static auto s_pfnTrack = CommonControl<BOOL(WINAPI*)(LPTRACKMOUSEEVENT)>("_TrackMouseEvent");
            b.bTracking = s_pfnTrack(&tme);
        }
        break;
    case WM_MOUSELEAVE:
        b.bHover = FALSE;
        b.bTracking = FALSE;
        InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETCURSOR:
        if (g_hHandCursor) {
            SetCursor(g_hHandCursor);
            return TRUE;
        }
        break;
    }
    return CallWindowProcW(b.pfnOld, hWnd, nMsg, wParam, lParam);
}

// ---- painting ----------------------------------------------------------------

// The window region of every pixel that is not the key colour: one rectangle
// per run of a row, one ExtCreateRegion. Faces are compatible with the screen,
// here 16, 24 or 32 bits.
HRGN RegionFromBitmap(HBITMAP hBitmap, COLORREF crKey)
{
    BITMAP bm = {};
    GetObjectW(hBitmap, sizeof bm, &bm);
    struct { BITMAPINFOHEADER h; DWORD masks[3]; } info = {};
    info.h.biSize = sizeof info.h;
    BITMAPINFO* pbi = reinterpret_cast<BITMAPINFO*>(&info);
    HDC hIC = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    GetDIBits(hIC, hBitmap, 0, bm.bmHeight, nullptr, pbi, DIB_RGB_COLORS);
    BYTE* pBits = static_cast<BYTE*>(malloc(info.h.biSizeImage + 4));
    GetDIBits(hIC, hBitmap, 0, info.h.biHeight, pBits, pbi, DIB_RGB_COLORS);
    DeleteDC(hIC);

    const int nBytes = info.h.biBitCount / 8;
    const int nWidth = info.h.biWidth;
    const int nHeight = info.h.biHeight;
    const int nStride = (bm.bmWidthBytes + 3) & ~3;
    DWORD key = (crKey & 0xFF00FF00) | ((crKey & 0xFF) << 16) | ((crKey >> 16) & 0xFF);
    if (nBytes == 2)
        key = ((GetRValue(crKey) & 0xF8) << 8) | ((GetGValue(crKey) & 0xFC) << 3) | (GetBValue(crKey) >> 3);

    DWORD nCapacity = nHeight;
    RGNDATA* pData = static_cast<RGNDATA*>(calloc(nCapacity + 2, sizeof(RECT)));
    pData->rdh.dwSize = sizeof(RGNDATAHEADER);
    pData->rdh.iType = RDH_RECTANGLES;
    auto append = [&](int left, int top, int right) {
        RECT* pRects = reinterpret_cast<RECT*>(pData->Buffer);
        pRects[pData->rdh.nCount++] = {left, top, right, top + 1};
        if (pData->rdh.nCount == nCapacity) {
            nCapacity += 40;
            pData = static_cast<RGNDATA*>(realloc(pData, (nCapacity + 2) * sizeof(RECT)));
        }
    };
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* pRow = pBits + static_cast<size_t>(nHeight - 1 - y) * nStride;  // bottom-up
        int nStart = -1;
        for (int x = 0; x < nWidth; ++x) {
            const BYTE* p = pRow + x * nBytes;
            DWORD v = p[0] | p[1] << 8;
            if (nBytes > 2)
                v |= p[2] << 16 | (nBytes == 4 ? static_cast<DWORD>(p[3]) << 24 : 0);
            const bool bOpaque = v != key;
            if (nStart < 0 && bOpaque) {
                nStart = x;
            } else if (nStart >= 0 && !bOpaque) {
                append(nStart, y, x);
                nStart = -1;
            }
        }
        if (nStart >= 0)
            append(nStart, y, nWidth);
    }
    free(pBits);
    HRGN hRgn = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + pData->rdh.nCount * sizeof(RECT), pData);
    free(pData);
    return hRgn;
}

// A bitmap copied into a DC through a memory DC compatible with it: at a
// point, or stretched when cxSrc and cySrc are given.
void Blit(HDC hDst, int x, int y, int cx, int cy, HBITMAP hBitmap, int xSrc, int ySrc, int cxSrc = 0,
          int cySrc = 0)
{
    HDC hMem = CreateCompatibleDC(hDst);
    HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    if (cxSrc) {
        SetStretchBltMode(hDst, COLORONCOLOR);
        StretchBlt(hDst, x, y, cx, cy, hMem, xSrc, ySrc, cxSrc, cySrc, SRCCOPY);
    } else {
        BitBlt(hDst, x, y, cx, cy, hMem, xSrc, ySrc, SRCCOPY);
    }
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
}

void FillSolid(HDC hDC, int x, int y, int cx, int cy, COLORREF cr)
{
    const RECT rc = {x, y, x + cx, y + cy};
    const COLORREF crOld = SetBkColor(hDC, cr);
    ExtTextOutW(hDC, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    SetBkColor(hDC, crOld);
}

void EraseBackground(HWND hDlg, HDC hDC)
{
    RECT rc;
    GetClientRect(hDlg, &rc);
    HDC hMem = CreateCompatibleDC(nullptr);
    HBITMAP hCompose = CreateCompatibleBitmap(hDC, rc.right, rc.bottom);
    HGDIOBJ hOld = SelectObject(hMem, hCompose);
    BITMAP bm = {};
    GetObjectW(g_hBackground, sizeof bm, &bm);
    Blit(hMem, 0, 0, bm.bmWidth, bm.bmHeight, g_hBackground, 0, 0);
    // Beyond the image, its edge drawn on: last column right, last row down, corner pixel.
    const int w = bm.bmWidth, h = bm.bmHeight;
    const int cxIn = w < rc.right ? w : rc.right, cyIn = h < rc.bottom ? h : rc.bottom;
    if (w > 0 && h > 0) {
        if (rc.right > w)
            Blit(hMem, w, 0, rc.right - w, cyIn, g_hBackground, w - 1, 0, 1, cyIn);
        if (rc.bottom > h)
            Blit(hMem, 0, h, cxIn, rc.bottom - h, g_hBackground, 0, h - 1, cxIn, 1);
        if (rc.right > w && rc.bottom > h)
            Blit(hMem, w, h, rc.right - w, rc.bottom - h, g_hBackground, w - 1, h - 1, 1, 1);
    }
    BitBlt(hDC, 0, 0, rc.right, rc.bottom, hMem, 0, 0, SRCCOPY);
    SelectObject(hMem, hOld);
    DeleteObject(hCompose);
    DeleteDC(hMem);
}

void DrawButton(const DRAWITEMSTRUCT* pDIS)
{
    Button& b = *ButtonOf(pDIS->hwndItem);
    HDC hDC = pDIS->hDC;
    const int nSaved = SaveDC(hDC);
    RECT rc;
    GetClientRect(b.hWnd, &rc);

    // The face, off-screen: the frame of the state, outline first, then the caption.
    const UINT nState = pDIS->itemState;
    const BOOL bPressed = (nState & ODS_SELECTED) != 0;
    const BOOL bFocus = bPressed || (nState & (ODS_FOCUS | ODS_DEFAULT)) != 0;
    const int nFrame = (nState & ODS_DISABLED) ? 4 : b.bHover ? (bPressed ? 2 : 1) : bFocus ? 3 : 0;
    HDC hScreen = GetDC(nullptr);
    HDC hMem = CreateCompatibleDC(hScreen);
    HBITMAP hFace = CreateCompatibleBitmap(hScreen, rc.right, rc.bottom);
    HGDIOBJ hOld = SelectObject(hMem, hFace);
    FillSolid(hMem, 0, 0, rc.right - 1, 1, kOutline);
    FillSolid(hMem, 0, 0, 1, rc.bottom - 1, kOutline);
    FillSolid(hMem, rc.right - 1, 0, 1, rc.bottom, kOutline);
    FillSolid(hMem, 0, rc.bottom - 1, rc.right, 1, kOutline);
    BITMAP bm = {};
    GetObjectW(b.hStrip, sizeof bm, &bm);
    const int xFrame = bm.bmWidth * nFrame / 5;
    Blit(hMem, 0, 0, rc.right, rc.bottom, b.hStrip, xFrame, 0, bm.bmWidth * (nFrame + 1) / 5 - xFrame,
         bm.bmHeight);

    wchar_t szText[256] = {};
    const int nText = GetWindowTextW(b.hWnd, szText, 256);
    RECT rcText = {2, 2, rc.right - 2, rc.bottom - 2};
    HGDIOBJ hOldFont = SelectObject(hMem, reinterpret_cast<HFONT>(SendMessageW(g_hDlg, WM_GETFONT, 0, 0)));
    SIZE size;
    GetTextExtentPoint32W(hMem, szText, nText, &size);
    SetTextColor(hMem, b.crText);
    SetBkMode(hMem, TRANSPARENT);
    if (bPressed)
        OffsetRect(&rcText, 1, 1);
    DrawTextW(hMem, szText, nText, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS);
    SelectObject(hMem, hOldFont);
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
    ReleaseDC(nullptr, hScreen);

    // The window takes the shape of the face, and the face goes on clipped to it.
    SetWindowRgn(b.hWnd, RegionFromBitmap(hFace, kKey), TRUE);
    HRGN hClip = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(b.hWnd, hClip);
    SelectClipRgn(hDC, hClip);
    Blit(hDC, 0, 0, rc.right, rc.bottom, hFace, 0, 0);
    SelectClipRgn(hDC, nullptr);
    DeleteObject(hClip);
    RestoreDC(hDC, nSaved);
    DeleteObject(hFace);
}

// ---- the window ----------------------------------------------------------------

void ReadToolTable()
{
    const std::wstring strFile = Wide(g_strProgramDir + "\\驱动和软件\\setup.ini");
    for (int n = 1; n <= kButtons; ++n) {
        const std::wstring strSection = Wide("Tools_" + std::to_string(n));
        std::string* const values[3] = {&g_strToolPath[n - 1], &g_strToolDescription[n - 1],
                                        &g_strToolDefaultPath[n - 1]};
        const char* const keys[3] = {"Path", "Description", "DefaultPath"};
        for (int k = 0; k < 3; ++k) {
            wchar_t szValue[1024] = {};
            GetPrivateProfileStringW(strSection.c_str(), Wide(keys[k]).c_str(), L"", szValue, 1024,
                                     strFile.c_str());
            if (szValue[0])
                *values[k] = Gbk(szValue);
        }
    }
}

void InitLauncher(HWND hDlg)
{
    g_hDlg = hDlg;

    // The label first, then the buttons from the bottom one up, as the data
    // exchange binds them; each keeps its style changes before it is subclassed.
    HWND hLabel = GetDlgItem(hDlg, IDC_MARKUP);
    SetWindowLongW(hLabel, GWL_STYLE, GetWindowLongW(hLabel, GWL_STYLE) | SS_NOTIFY);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    CommonControl<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>("InitCommonControlsEx")(&icc);
    g_hLabelToolTip = CreateToolTip(hLabel);
    g_pfnLabelOld = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hLabel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelProc)));
    for (int k = kButtons - 1; k >= 0; --k) {
        Button& b = g_buttons[k];
        b.hWnd = GetDlgItem(hDlg, IDC_TOOL1 + k);
        SetWindowLongW(b.hWnd, GWL_STYLE, GetWindowLongW(b.hWnd, GWL_STYLE) | BS_LEFT);
        SetWindowLongW(b.hWnd, GWL_STYLE, GetWindowLongW(b.hWnd, GWL_STYLE) | BS_OWNERDRAW);
        b.pfnOld = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(b.hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonProc)));
    }

    if (HMENU hSysMenu = GetSystemMenu(hDlg, FALSE)) {
        const wchar_t* pszText = nullptr;
        const int nChars = LoadStringW(g_hInst, IDS_ABOUTBOX, reinterpret_cast<LPWSTR>(&pszText), 0);
        const std::wstring strAbout(pszText, nChars);
        AppendMenuW(hSysMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(hSysMenu, MF_STRING, IDM_ABOUTBOX, strAbout.c_str());
    }
    SendMessageW(hDlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_hAppIcon));
    SendMessageW(hDlg, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_hAppIcon));

    g_hHandCursor = LoadHandCursor();
    g_hBackground = LoadBitmapW(g_hInst, MAKEINTRESOURCEW(IDB_BACKGROUND));
    for (int k = 0; k < kButtons; ++k) {
        MoveWindow(g_buttons[k].hWnd, 0, 91 + 30 * k, 153, 30, TRUE);
        g_buttons[k].hStrip = LoadBitmapW(g_hInst, MAKEINTRESOURCEW(IDB_TOOL1 - k));
    }

    SetWindowPos(hDlg, nullptr, 0, 0, 800, 600, SWP_SHOWWINDOW);
    RECT rcWindow, rcWork;
    GetWindowRect(hDlg, &rcWindow);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);
    SetWindowPos(hDlg, nullptr, (rcWork.left + rcWork.right) / 2 - (rcWindow.right - rcWindow.left) / 2,
                 (rcWork.top + rcWork.bottom) / 2 - (rcWindow.bottom - rcWindow.top) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    ReadToolTable();
}

// A click: the tool under the system drive, else the stick's own, else the
// message. The launcher's clicks are why its start loads the shell and COM
// libraries; the floor loads them for the same reason.
void LaunchTool(HWND hDlg, int nTool)
{
    const std::string* const candidates[2][2] = {{&g_strSystemDrive, &g_strToolDefaultPath[nTool]},
                                                 {&g_strProgramDir, &g_strToolPath[nTool]}};
    for (const auto& c : candidates) {
        if (c[1]->empty())
            continue;
        const std::string strFile = *c[0] + "\\" + *c[1];
        if (GetFileAttributesW(Wide(strFile).c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        ShellExecuteW(nullptr, L"Open", Wide(strFile).c_str(), nullptr,
                      Wide(strFile.substr(0, strFile.rfind('\\'))).c_str(), SW_SHOWNORMAL);
        return;
    }
    MessageBoxW(hDlg, Wide("没有找到配置的可执行程序!").c_str(), Wide("错误").c_str(), MB_ICONERROR);
}

INT_PTR CALLBACK DialogProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    switch (nMsg) {
    case WM_INITDIALOG:
        InitLauncher(hDlg);
        return TRUE;
    case WM_ERASEBKGND:
        EraseBackground(hDlg, reinterpret_cast<HDC>(wParam));
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_DRAWITEM:
        DrawButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (LOWORD(wParam) >= IDC_TOOL1 && LOWORD(wParam) <= IDC_TOOL8)
            LaunchTool(hDlg, LOWORD(wParam) - IDC_TOOL1);
        else if (LOWORD(wParam) == IDCANCEL &&
                 MessageBoxW(hDlg, Wide("是否退出Kestrin移动存储安全程序？").c_str(), Wide("提示").c_str(),
                             MB_YESNO | MB_ICONQUESTION) == IDYES)
            DestroyWindow(hDlg);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

// Each message goes to the tooltip of the button it is for, or of the
// button its window belongs to; the first one makes that tooltip.
void PreTranslate(MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd && hWnd != g_hDlg; hWnd = GetParent(hWnd)) {
        if (Button* pButton = ButtonOf(hWnd)) {
            if (!pButton->hToolTip) {
                pButton->hToolTip = CreateToolTip(hWnd);
                SendMessageW(pButton->hToolTip, TTM_ACTIVATE, FALSE, 0);
            }
            SendMessageW(pButton->hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    g_hInst = hInstance;
    // The runtime's multibyte code page, before anything else, as the
    // program's start sets it.
    _setmbcp(_MB_CP_ANSI);

    wchar_t szPath[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    *wcsrchr(szPath, L'\\') = L'\0';
    g_strProgramDir = Gbk(szPath);
    GetSystemDirectoryW(szPath, MAX_PATH);
    *wcschr(szPath, L'\\') = L'\0';
    g_strSystemDrive = Gbk(szPath);

    // The window's members: the label's colours and its own hand cursor, the
    // buttons' caption colour, the icon.
    g_crLabelBack = GetSysColor(COLOR_WINDOW);
    g_crLabelFore = GetSysColor(COLOR_WINDOWTEXT);
    g_hLabelCursor = LoadHandCursor();
    g_crLabelBack = GetSysColor(COLOR_WINDOW);  // its reset, which the constructor ends with
    g_crLabelFore = GetSysColor(COLOR_WINDOWTEXT);
    for (Button& b : g_buttons)
        b.crText = GetSysColor(COLOR_BTNTEXT);
    g_hAppIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME));

    HRSRC hResource =
        FindResourceW(hInstance, MAKEINTRESOURCEW(IDD_LAUNCHER_DIALOG), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    auto pTemplate = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(hInstance, hResource)));
    HWND hDlg = CreateDialogIndirectParamW(hInstance, pTemplate, nullptr, DialogProc, 0);
    if (!hDlg)
        return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        PreTranslate(&msg);
        if (!IsDialogMessageW(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
