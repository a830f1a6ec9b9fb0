// CMenu: a window menu borrowed from the system (CWnd::GetSystemMenu) with
// the call the program makes on it. The wrapper never destroys the menu.
#pragma once

#include "framework/win32.h"

class CMenu
{
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    static CMenu* FromHandle(HMENU hMenu);

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);

    HMENU m_hMenu = nullptr;

protected:
    friend void AfxDeleteTempMaps();
    static void DeleteTempMap();
};
