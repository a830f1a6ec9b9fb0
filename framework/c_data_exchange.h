// CDataExchange and DDX_Control: binding the controls of a dialog template
// to the dialog's member objects during UpdateData (DoDataExchange).
#pragma once

#include "framework/win32.h"

class CWnd;

class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;          // the dialog whose controls are exchanged
};

// Subclasses control nIDC of the dialog onto rControl, once: a member that
// already has a window is left as it is. A missing control, or one that is
// already bound to another object, leaves rControl without a window.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
