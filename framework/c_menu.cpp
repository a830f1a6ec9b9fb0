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

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    auto& map = TempMap();
    auto it = map.find(hMenu);
    if (it != map.end())
        return it->second.get();
    std::unique_ptr<CMenu> p(new CMenu);
    p->m_hMenu = hMenu;
    CMenu* raw = p.get();
    map.emplace(hMenu, std::move(p));
    return raw;
}

void CMenu::DeleteTempMap() { TempMap().clear(); }

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
