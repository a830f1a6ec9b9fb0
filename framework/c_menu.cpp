// CMenu (see c_menu.h).
#include "framework/c_menu.h"

#include <memory>
#include <unordered_map>

namespace {

std::unordered_map<HMENU, std::unique_ptr<CMenu>>& TempMap()
{
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> s_map;
    return s_map;
}

} // namespace

CMenu::~CMenu()
{
    if (m_bOwned)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    auto& map = TempMap();
    auto it = map.find(hMenu);
    if (it != map.end())
        return it->second.get();
    std::unique_ptr<CMenu> p(new CMenu);
    p->m_hMenu = hMenu;  // borrowed
    CMenu* raw = p.get();
    map.emplace(hMenu, std::move(p));
    return raw;
}

void CMenu::DeleteTempMap() { TempMap().clear(); }

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu)
        return FALSE;
    if (hMenu == m_hMenu) {
        m_bOwned = true;
        return TRUE;
    }
    if (m_bOwned)
        DestroyMenu();
    m_hMenu = hMenu;
    m_bOwned = true;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    m_bOwned = false;
    return h;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu || !m_bOwned)
        return FALSE;
    BOOL bOk = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_bOwned = false;
    return bOk;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }

int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = '\0';
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
