// CMenu (see c_menu.h).
#include "framework/c_menu.h"
#include "framework/code_page.h"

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
    // Only a string item carries text; a bitmap or owner-drawn item carries
    // its handle or data in the same argument.
    if (nFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))
        return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, reinterpret_cast<LPCWSTR>(lpszNewItem));
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, CWideText(lpszNewItem));
}
