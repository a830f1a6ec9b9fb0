// The least a dialog program can be: one modal dialog of 800 x 600 pixels,
// centred, its client area filled with one colour. The start-up benchmark
// starts it and watches for its window the same way as for Velmora.exe.
#include "framework/win32.h"

#include "bench/min_dialog/min_dialog.h"

namespace {

INT_PTR CALLBACK DialogProc(HWND hDlg, UINT nMsg, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (nMsg) {
    case WM_INITDIALOG: {
        const int x = (GetSystemMetrics(SM_CXSCREEN) - 800) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - 600) / 2;
        SetWindowPos(hDlg, nullptr, x, y, 800, 600, SWP_SHOWWINDOW);
        return TRUE;
    }
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hDlg, &rc);
        HBRUSH hBrush = CreateSolidBrush(MIN_DIALOG_COLOR);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, hBrush);
        DeleteObject(hBrush);
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// A dialog template in memory: no menu, the standard class, the title.
struct Template
{
    DLGTEMPLATE dlg;
    WORD nMenu;
    WORD nClass;
    WCHAR szTitle[32];
};

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    static Template t = {};
    t.dlg.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.dlg.cx = 320;
    t.dlg.cy = 200;
    // As the launcher makes its window: the wide form, the title from code page 936.
    MultiByteToWideChar(936, 0, MIN_DIALOG_TITLE, -1, t.szTitle, 32);
    return static_cast<int>(DialogBoxIndirectParamW(hInstance, &t.dlg, nullptr, DialogProc, 0));
}
