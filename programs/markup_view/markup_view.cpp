// MarkupView FILE: shows the markup of a text file (program text, GBK, on
// every machine) in a window whose client area is one markup label. Two
// application commands are wired up for links in the file: APP:close closes
// the window, APP:about shows a short message box. It speaks the product's
// language: what it cannot show, it says why in Chinese.
#include "framework/win32.h"
#include "framework/c_string.h"
#include "framework/c_wnd.h"
#include "framework/code_page.h"
#include "framework/shell_com.h"
#include "framework/shipped_program.h"
#include "controls/markup_label/markup_label.h"

#include <new>
#include <string.h>

#include <string>

namespace {

const UINT WM_VIEW_CLOSE = WM_APP + 1;
const UINT WM_VIEW_ABOUT = WM_APP + 2;
const UINT ID_LABEL = 100;
const char TITLE[] = "MarkupView";

// The text is 12-point 宋体 (16 pixels at 96 DPI), and the window measures
// 40 by 30 em of that text (640 by 480 pixels at 96 DPI): both in points,
// like a dialog's font and its dialog units, so that at a higher DPI they
// grow as the system's own text does instead of staying small.
const int kTextPoints = 12;
const int kWindowEmWide = 40;
const int kWindowEmHigh = 30;

// Points in pixels of the screen along one axis (LOGPIXELSX, LOGPIXELSY).
int PixelsOfPoints(int nPoints, int nAxis)
{
    HDC hScreen = ::GetDC(nullptr);
    const int nLogPixels = hScreen ? ::GetDeviceCaps(hScreen, nAxis) : 96;
    if (hScreen)
        ::ReleaseDC(nullptr, hScreen);
    return ::MulDiv(nPoints, nLogPixels > 0 ? nLogPixels : 96, 72);
}

// Why a file cannot be opened or shown, in the product's language: the
// reasons a user meets in words of our own, any other in the system's words
// (in Chinese where the system has them), with its number.
std::string Reason(DWORD dwError)
{
    switch (dwError) {
    case ERROR_FILE_NOT_FOUND:
        return "没有这个文件";
    case ERROR_PATH_NOT_FOUND:
        return "没有这个文件所在的文件夹";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "文件正被另一个程序使用";
    case ERROR_ACCESS_DENIED:
        return "没有读这个文件的权限";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return "文件名不正确";
    case ERROR_FILENAME_EXCED_RANGE:
        return "文件名太长";
    case ERROR_NOT_READY:
        return "驱动器没有准备好（盘是否插好？）";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "内存不够，装不下这个文件";
    }
    WCHAR szText[512] = {};
    const DWORD dwFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD n = ::FormatMessageW(dwFlags, nullptr, dwError, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
                               szText, sizeof(szText) / sizeof(szText[0]), nullptr);
    if (n == 0)
        n = ::FormatMessageW(dwFlags, nullptr, dwError, 0, szText, sizeof(szText) / sizeof(szText[0]), nullptr);
    while (n > 0 && (szText[n - 1] == L'\r' || szText[n - 1] == L'\n' || szText[n - 1] == L' ' ||
                     szText[n - 1] == L'.' || szText[n - 1] == 0x3002))
        --n;
    CString strText = TextFromWide(szText, static_cast<int>(n));
    CString strCode;
    strCode.Format("错误 %lu", static_cast<unsigned long>(dwError));
    if (strText.IsEmpty())
        return std::string(strCode, strCode.GetLength());
    return std::string(strText, strText.GetLength()) + "（" + std::string(strCode, strCode.GetLength()) + "）";
}

// The viewer's label. A new window size lays the whole file out again from
// its first byte, so each layout starts, as the first one did, from the markup
// state of a fresh label: a tag the file leaves open at its end must not
// reach back over its beginning.
class ViewerLabel : public MarkupLabel
{
public:
    void LayOutAgain()
    {
        ResetMarkupState();
        MarkForRender();
    }
};

class ViewerWindow : public CWnd
{
public:
    // FALSE with the reason in strWhy when the file cannot be shown.
    BOOL Open(const CString& strFile, const std::string& strText, std::string& strWhy);

    ViewerLabel m_label;

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    LRESULT OnViewClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewAbout(WPARAM wParam, LPARAM lParam);

    HFONT m_hFont = nullptr;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ViewerWindow, CWnd)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_VIEW_CLOSE, OnViewClose)
    ON_MESSAGE(WM_VIEW_ABOUT, OnViewAbout)
END_MESSAGE_MAP()

BOOL ViewerWindow::Open(const CString& strFile, const std::string& strText, std::string& strWhy)
{
    // Multibyte-aware: a GBK trail byte may equal the backslash.
    CString strTitle = CString(TITLE) + " - " + strFile.Mid(strFile.ReverseFind('\\') + 1);
    if (!CreateEx(0, nullptr, strTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                  PixelsOfPoints(kWindowEmWide * kTextPoints, LOGPIXELSX),
                  PixelsOfPoints(kWindowEmHigh * kTextPoints, LOGPIXELSY), nullptr, nullptr)) {
        strWhy = Reason(::GetLastError());
        return FALSE;
    }

    // The label is made without its text: a window name of 32 KB or more may
    // be refused or cut when the window is created. The text is set below.
    RECT rc = {};
    GetClientRect(&rc);
    HWND hStatic = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT,
                                     0, 0, rc.right, rc.bottom, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_LABEL)),
                                     ::GetModuleHandleW(nullptr), nullptr);
    if (!hStatic) {
        strWhy = Reason(::GetLastError());
        return FALSE;
    }
    LOGFONTA lf = {};
    lf.lfHeight = -PixelsOfPoints(kTextPoints, LOGPIXELSY);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    LOGFONTW lfWide = WideLogFont(lf);
    m_hFont = ::CreateFontIndirectW(&lfWide);
    ::SendMessageW(hStatic, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);

    // Posted on, so that the window is not destroyed inside the label's click.
    static const AppCommand commands[] = {
        { nullptr, WM_VIEW_CLOSE, 0, "close" },
        { nullptr, WM_VIEW_ABOUT, 0, "about" },
    };
    AppCommand rows[2] = { commands[0], commands[1] };
    rows[0].hWnd = rows[1].hWnd = m_hWnd;
    m_label.SubclassWindow(hStatic);
    m_label.SetAppCommands(rows, 2);
    m_label.SetLinkToolTips(TRUE);
    // While the window is still hidden, so that nothing is drawn yet.
    if (!m_label.SetWindowText(strText.c_str())) {
        strWhy = Reason(::GetLastError());
        return FALSE;
    }
    return TRUE;
}

void ViewerWindow::OnSize(UINT, int cx, int cy)
{
    // The image is made for one size: a new size needs a new composition.
    if (m_label.m_hWnd) {
        ::MoveWindow(m_label.m_hWnd, 0, 0, cx, cy, TRUE);
        m_label.LayOutAgain();
    }
}

void ViewerWindow::OnDestroy()
{
    Default();
    if (m_hFont) {
        ::DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
    ::PostQuitMessage(0);
}

LRESULT ViewerWindow::OnViewClose(WPARAM, LPARAM)
{
    PostMessage(WM_CLOSE);
    return 0;
}

LRESULT ViewerWindow::OnViewAbout(WPARAM, LPARAM)
{
    MessageBox("MarkupView 在一个富文本标签里显示文本文件的标记。", TITLE, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// The file whole, opened with the platform's call so that a failure has the
// system's reason. FALSE with the reason in strWhy.
BOOL ReadWholeFile(LPCWSTR pszPath, std::string& strText, std::string& strWhy)
{
    HANDLE hFile = ::CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        DWORD dwError = ::GetLastError();
        // A folder cannot be opened as a file; the system says only "access denied".
        DWORD dwAttributes = ::GetFileAttributesW(pszPath);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            strWhy = "这是一个文件夹，不是文件";
        else
            strWhy = Reason(dwError);
        return FALSE;
    }
    BOOL bOk = TRUE;
    char buf[65536];
    try {
        DWORD nRead = 0;
        while ((bOk = ::ReadFile(hFile, buf, sizeof(buf), &nRead, nullptr)) && nRead > 0)
            strText.append(buf, nRead);
        if (!bOk)
            strWhy = Reason(::GetLastError());
    } catch (const std::bad_alloc&) {
        strText.clear();
        strWhy = Reason(ERROR_NOT_ENOUGH_MEMORY);
        bOk = FALSE;
    }
    ::CloseHandle(hFile);
    // The window text ends at the first zero byte.
    size_t nZero = strText.find('\0');
    if (nZero != std::string::npos)
        strText.resize(nZero);
    return bOk;
}

void ShowError(const std::string& strMessage, UINT nIcon)
{
    ::MessageBoxW(nullptr, CWideText(strMessage.c_str()), CWideText(TITLE), MB_OK | nIcon);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int nShowCmd)
{
    // The file's name as the system gives it, whatever the machine's code
    // page: opened in UTF-16, shown as program text.
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs || nArgs != 2) {
        if (ppArgs)
            ::LocalFree(ppArgs);
        ShowError("用法：MarkupView.exe 文件", MB_ICONINFORMATION);
        return 2;
    }
    std::wstring strPath = ppArgs[1];
    ::LocalFree(ppArgs);
    const CString strFile = TextFromWide(strPath.c_str());
    std::string strText;
    std::string strWhy;
    if (!ReadWholeFile(strPath.c_str(), strText, strWhy)) {
        ShowError("读不了 " + std::string(strFile, strFile.GetLength()) + "：" + strWhy, MB_ICONERROR);
        return 1;
    }

    ViewerWindow window;
    if (!window.Open(strFile, strText, strWhy)) {
        ShowError("显示不了 " + std::string(strFile, strFile.GetLength()) + "：" + strWhy, MB_ICONERROR);
        return 1;
    }
    window.ShowWindow(nShowCmd);
    window.UpdateWindow();

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (window.m_label.PreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    AfxTermShellCom();  // COM, if a link opened through the shell started it
    return static_cast<int>(msg.wParam);
}
