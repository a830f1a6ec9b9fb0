// FaultChild: a program of the framework whose handler fails, for the tests
// of what a caught fault does (tests/framework/fault_test.cpp). Its command
// line names where the fault comes from:
//   handler   a window's message handler throws
//   memory    a window's message handler runs out of memory (std::bad_alloc)
//   modal     a dialog's PreTranslateMessage throws inside the modal loop
//   entry     InitInstance itself throws
//   repeated  a timer handler throws each time, so that the fault comes
//             again while the first one's box is open
// A program that goes on after the fault ends with WENT_ON.
#include "framework/c_dialog.h"
#include "framework/c_win_app.h"
#include "framework/c_wnd.h"

#include <new>
#include <stdexcept>
#include <string.h>

namespace {

const int WENT_ON = 10;
const UINT WM_FAIL = WM_USER + 7;
const UINT WM_FINISH = WM_USER + 8;

class FailingWnd : public CWnd
{
public:
    LRESULT OnFail(WPARAM wParam, LPARAM)
    {
        if (wParam == 1)
            throw std::bad_alloc();
        throw std::runtime_error("handler failed");
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FailingWnd, CWnd)
    ON_MESSAGE(WM_FAIL, OnFail)
    ON_MESSAGE(WM_TIMER, OnFail)
END_MESSAGE_MAP()

// A dialog of no controls, from a template in memory.
struct EmptyTemplate
{
    DLGTEMPLATE dlg;
    WORD wMenu, wClass, wTitle;
};

class FailingDialog : public CDialog
{
public:
    FailingDialog() : CDialog(UINT(0))
    {
        memset(&m_template, 0, sizeof(m_template));
        m_template.dlg.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
        m_template.dlg.cx = 120;
        m_template.dlg.cy = 40;
        InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(&m_template), nullptr);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The failing message comes first; the one that ends the dialog
        // after it is reached only by a loop that went on.
        ::PostMessageW(m_hWnd, WM_FAIL, 0, 0);
        ::PostMessageW(m_hWnd, WM_FINISH, 0, 0);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_FAIL)
            throw std::runtime_error("filter failed");
        if (pMsg->message == WM_FINISH) {
            EndDialog(IDOK);
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }

private:
    EmptyTemplate m_template;
};

class FaultApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        const char* pszMode = m_lpCmdLine ? m_lpCmdLine : "";
        if (strcmp(pszMode, "entry") == 0)
            throw std::runtime_error("start-up failed");
        if (strcmp(pszMode, "modal") == 0) {
            FailingDialog dlg;
            dlg.DoModal();
            return FALSE;
        }
        if (!m_wnd.CreateEx(0, nullptr, "fault child", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
            return FALSE;
        if (strcmp(pszMode, "repeated") == 0) {
            ::SetTimer(m_wnd.GetSafeHwnd(), 1, 20, nullptr);
            m_pMainWnd = &m_wnd;
            return TRUE;  // the timer's fault comes in the application's loop
        }
        m_wnd.SendMessage(WM_FAIL, strcmp(pszMode, "memory") == 0 ? 1 : 0, 0);
        return FALSE;
    }
    int ExitInstance() override { return WENT_ON; }

private:
    FailingWnd m_wnd;
};

FaultApp theApp;

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
