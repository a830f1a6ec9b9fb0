// CButton: a Win32 button control. An owner-drawn button (BS_OWNERDRAW)
// paints in DrawItem, which its parent's WM_DRAWITEM reaches by reflection.
#pragma once

#include "framework/win32.h"
#include "framework/c_wnd.h"

class CButton : public CWnd
{
public:
    CButton() = default;
    ~CButton() override = default;

    // Paints an owner-drawn button; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    DECLARE_MESSAGE_MAP()
};
