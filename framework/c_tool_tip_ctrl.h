// CToolTipCtrl: a tooltip control window and its tools. The window is
// destroyed with the object. Calls on an object without a window do
// nothing (they go to a null window).
#pragma once

#include "framework/win32.h"
#include "framework/c_wnd.h"

class CToolTipCtrl : public CWnd
{
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() override;

    // A tooltip window owned by pParentWnd's top-level window, with
    // WS_POPUP and dwStyle (TTS_ALWAYSTIP, ...). FALSE if it already has a
    // window or creation fails.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    void Activate(BOOL bActivate);
    // A tool of pWnd with id nIDTool over lpRectTool (client coordinates of
    // pWnd; null: the whole client area) showing lpszText (copied).
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    int GetToolCount() const;
    void RelayEvent(LPMSG lpMsg);
};
