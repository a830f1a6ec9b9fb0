// CDialog (see c_dialog.h).
#include "framework/c_dialog.h"
#include "framework/afx_resource.h"
#include "framework/c_win_app.h"
#include "framework/code_page.h"
#include "framework/keyboard_cues.h"

#include <string.h>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog() { DeleteProgramFont(); }

void CDialog::DeleteProgramFont()
{
    if (m_hProgramFont) {
        ::DeleteObject(m_hProgramFont);
        m_hProgramFont = nullptr;
    }
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd)
{
    if (!lpDialogTemplate)
        return FALSE;
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

// The dialog manager calls this for the messages it does not handle itself.
// From WM_INITDIALOG on, the dialog window runs CWnd's procedure, which
// offers every message to the message maps first and reaches the dialog
// manager (and so this procedure) only through Default: here everything
// but that first WM_INITDIALOG is left to the dialog manager.
INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG || CWnd::FromHandlePermanent(hWnd))
        return FALSE;
    CDialog* pDialog = reinterpret_cast<CDialog*>(lParam);
    if (!pDialog || pDialog->m_hWnd || !pDialog->SubclassWindow(hWnd))
        return FALSE;  // DoModal sees the dialog unbound and gives up
    // WM_INITDIALOG returns its result directly.
    return static_cast<INT_PTR>(CWnd::WndProc(hWnd, message, wParam, lParam));
}

namespace {

// The style a template gives its dialog, in either template format.
DWORD TemplateStyle(LPCDLGTEMPLATEA lpTemplate)
{
    const WORD* pWords = reinterpret_cast<const WORD*>(lpTemplate);
    if (pWords[0] == 1 && pWords[1] == 0xFFFF) {
        // Extended: version, signature, help id, extended style, style.
        DWORD dwStyle;
        memcpy(&dwStyle, pWords + 6, sizeof(dwStyle));
        return dwStyle;
    }
    return lpTemplate->style;
}

}  // namespace

// The dialog manager makes the template's font with the default character
// set, which means the machine's: off 936 the font mapper then gives 宋体 a
// Latin font, and the dialog's Chinese texts come out as boxes (Windows may
// hide it by font linking, XP without East Asian support cannot). The font
// is made again with the set ProgramCharSet gives: code page 936's for a
// Chinese face, the default one for a Latin face, which keeps its letters.
// On a 936 machine the template's font stays as it is.
void CDialog::UseProgramCharSet()
{
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    LOGFONTW lf;
    if (!hFont || MachineUsesProgramCodePage() || ::GetObjectW(hFont, sizeof(lf), &lf) != sizeof(lf) ||
        lf.lfCharSet != DEFAULT_CHARSET || ProgramCharSet(lf.lfCharSet, lf.lfFaceName) == lf.lfCharSet)
        return;
    lf.lfCharSet = ProgramCharSet(lf.lfCharSet, lf.lfFaceName);
    DeleteProgramFont();
    m_hProgramFont = ::CreateFontIndirectW(&lf);
    if (!m_hProgramFont)
        return;
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (reinterpret_cast<HFONT>(::SendMessageW(hChild, WM_GETFONT, 0, 0)) == hFont)
            ::SendMessageW(hChild, WM_SETFONT, reinterpret_cast<WPARAM>(m_hProgramFont), FALSE);
    }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    UseProgramCharSet();
    RECT rcBefore;
    ::GetWindowRect(m_hWnd, &rcBefore);
    const BOOL bResult = OnInitDialog();
    if (m_hWnd && !PlacedItself(rcBefore))
        CenterWindow();  // on the owner, or on the screen without one
    return bResult;
}

// A dialog places itself when its template says where it goes (centred on
// the screen or on the mouse, at absolute coordinates, or as a child), or
// when its initialisation moved, sized or showed it.
BOOL CDialog::PlacedItself(const RECT& rcBefore) const
{
    if (m_dwTemplateStyle & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN | WS_CHILD))
        return TRUE;
    if (::IsWindowVisible(m_hWnd))
        return TRUE;
    RECT rcAfter;
    ::GetWindowRect(m_hWnd, &rcAfter);
    return !::EqualRect(&rcBefore, &rcAfter);
}

HWND CDialog::FindOwner() const
{
    HWND hOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!hOwner) {
        // A dialog without a parent belongs to the main window, unless it
        // is the main window.
        CWinApp* pApp = AfxGetApp();
        CWnd* pMain = pApp ? pApp->m_pMainWnd : nullptr;
        if (pMain && pMain != this)
            hOwner = pMain->GetSafeHwnd();
    }
    if (hOwner)
        hOwner = ::GetAncestor(hOwner, GA_ROOT);  // an owner is a top-level window
    return hOwner;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    LPCDLGTEMPLATEA lpTemplate = m_lpDialogTemplate;
    if (!lpTemplate) {
        HRSRC hResource = ::FindResourceW(hInst, CWideText(m_lpszTemplateName), MAKEINTRESOURCEW(5));  // RT_DIALOG
        HGLOBAL hTemplate = hResource ? ::LoadResource(hInst, hResource) : nullptr;
        lpTemplate = hTemplate ? static_cast<LPCDLGTEMPLATEA>(::LockResource(hTemplate)) : nullptr;
        if (!lpTemplate)
            return -1;
    }

    m_dwTemplateStyle = TemplateStyle(lpTemplate);
    HWND hOwner = FindOwner();
    bool bEnableOwner = false;
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        bEnableOwner = true;
    }

    m_bContinueModal = TRUE;
    m_nModalResult = -1;
    // The wide form keeps the template's texts and its font name in UTF-16;
    // the ANSI form would pass them through the machine's code page.
    HWND hWnd = ::CreateDialogIndirectParamW(hInst, lpTemplate, hOwner, &CDialog::DialogProc,
                                             reinterpret_cast<LPARAM>(this));
    if (hWnd && m_hWnd == hWnd && m_bContinueModal) {
        if (!::IsWindowVisible(hWnd))
            ::ShowWindow(hWnd, SW_SHOWNORMAL);
        RunModalLoop();
    }

    // The owner first, so that it can take the activation back when the
    // dialog goes away.
    if (bEnableOwner)
        ::EnableWindow(hOwner, TRUE);
    if (hWnd && ::IsWindow(hWnd)) {
        if (hOwner && ::GetActiveWindow() == hWnd)
            ::SetActiveWindow(hOwner);
        AfxForgetKeyboardCues(hWnd);
        ::DestroyWindow(hWnd);
    }
    DeleteProgramFont();  // no control uses it any more
    m_bContinueModal = FALSE;
    return m_nModalResult;
}

void CDialog::RunModalLoop()
{
    MSG msg;
    while (m_bContinueModal && m_hWnd) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && !CWnd::IsDispatching())
            AfxDeleteTempMaps();
        BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot == 0) {
            // The loop outside must see the quit request too.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (bGot == -1)
            break;
        try {
            if (!PreTranslateInModalLoop(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        } catch (...) {
            // A filter that fails may have left its window half updated.
            AfxEndOnFault();
        }
    }
}

BOOL CDialog::PreTranslateInModalLoop(MSG* pMsg)
{
    // Before anything can use the key up: the dialog manager shows the
    // keyboard cues as it moves the focus.
    AfxNoteKeyboardUse(pMsg);
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == m_hWnd)
            break;
    }
    return m_hWnd && ::IsDialogMessageW(m_hWnd, pMsg);
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bContinueModal = FALSE;
    // Wakes the loop in case this came from inside GetMessage (a sent message).
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // A button click, or a menu command / accelerator (code 1 without a
    // control: code 1 from a button is an old paint notification).
    const UINT nCode = HIWORD(wParam);
    if (nCode == BN_CLICKED || (nCode == 1 && lParam == 0)) {
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}
