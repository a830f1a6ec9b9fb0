// CDialog: a dialog built from a dialog template and run modally.
//
// DoModal creates the dialog modeless from its template, binds it to this
// object (so its messages go through the message maps, and Default reaches
// the dialog manager), disables the owner and runs its own loop: each queued
// message is offered to PreTranslateMessage of the window it is meant for and
// of that window's parents up to the dialog, then to IsDialogMessage, then
// translated and dispatched. The loop ends when EndDialog is called or the
// window is gone; a WM_QUIT that arrives inside it ends it too and is posted
// again for the loop outside. The owner is enabled again before the dialog
// window is destroyed. Keys are noted for the keyboard cues
// (framework/keyboard_cues.h) before anything else sees them.
//
// Before OnInitDialog, off a 936 machine, a template font with the default
// character set and a Chinese face is given to the controls again with code
// page 936's set (GB2312_CHARSET, see ProgramCharSet), so that the face draws
// the Chinese texts there too; the dialog owns that font until its window
// is gone.
//
// After OnInitDialog the dialog is centred on its owner (on the screen when
// it has none), unless it placed itself: its template centres it otherwise
// (DS_CENTER, DS_CENTERMOUSE), gives absolute coordinates (DS_ABSALIGN) or
// makes it a child, or the initialisation moved, sized or showed it.
#pragma once

#include "framework/win32.h"
#include "framework/c_wnd.h"
#include "framework/c_data_exchange.h"

class CDialog : public CWnd
{
public:
    CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Uses an in-memory template instead of the resource (it must outlive
    // DoModal).
    BOOL InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // The value given to EndDialog, or -1 when the dialog could not be
    // created or its loop ended without EndDialog (WM_QUIT, window gone).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // Runs DoDataExchange; FALSE never happens, as nothing validates.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

protected:
    // WM_INITDIALOG: UpdateData(FALSE) binds the controls. Returns TRUE to
    // let the dialog manager set the focus.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL (Escape, the close box, Alt+F4): EndDialog(IDCANCEL).
    virtual void OnCancel();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The modal loop's filter: PreTranslateMessage up the parent chain, then
    // IsDialogMessage. TRUE when the message was used up.
    BOOL PreTranslateInModalLoop(MSG* pMsg);

    LPCSTR m_lpszTemplateName;
    LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void UseProgramCharSet();
    void DeleteProgramFont();
    BOOL PlacedItself(const RECT& rcBefore) const;
    HWND FindOwner() const;
    void RunModalLoop();

    DWORD m_dwTemplateStyle = 0;
    HFONT m_hProgramFont = nullptr;  // the template's font with 936's character set
    BOOL m_bContinueModal = FALSE;
    INT_PTR m_nModalResult = -1;
};
