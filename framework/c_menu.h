// CMenu: a menu handle with the calls the program makes on a window menu.
// A menu from FromHandle (for example CWnd::GetSystemMenu) is borrowed and
// never destroyed; one given by Attach is destroyed with the object.
#pragma once

#include "framework/win32.h"

class CMenu
{
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    static CMenu* FromHandle(HMENU hMenu);

    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    BOOL DestroyMenu();

    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;

    HMENU m_hMenu = nullptr;

protected:
    friend void AfxDeleteTempMaps();
    static void DeleteTempMap();

private:
    bool m_bOwned = false;
};
