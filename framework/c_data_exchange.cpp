// DDX_Control (see c_data_exchange.h).
#include "framework/c_data_exchange.h"
#include "framework/c_wnd.h"

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (!pDX || !pDX->m_pDlgWnd || rControl.GetSafeHwnd())
        return;  // bound already: data exchange runs more than once
    HWND hControl = ::GetDlgItem(pDX->m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (hControl)
        rControl.SubclassWindow(hControl);
}
