#include "controls/skin_button/shared_cursor.h"

#include <new>

namespace {

// A plain list whose head is zero-initialised before any constructor runs,
// so buttons built or destroyed during static start-up or exit still find it.
// Few distinct cursors ever exist, so a linear search is all it needs.
struct CursorHolders
{
    HCURSOR hCursor;
    int nHolders;
    CursorHolders* pNext;
};

CursorHolders* g_pHolders = nullptr;

CursorHolders** FindLink(HCURSOR hCursor)
{
    CursorHolders** ppLink = &g_pHolders;
    while (*ppLink != nullptr && (*ppLink)->hCursor != hCursor)
        ppLink = &(*ppLink)->pNext;
    return ppLink;
}

}  // namespace

void SharedCursor::Acquire(HCURSOR hCursor)
{
    if (hCursor == nullptr)
        return;
    CursorHolders** ppLink = FindLink(hCursor);
    if (*ppLink != nullptr)
    {
        ++(*ppLink)->nHolders;
        return;
    }
    // Out of memory: the handle goes uncounted and is then never destroyed,
    // which leaks it but can never destroy it under another holder.
    *ppLink = new (std::nothrow) CursorHolders{hCursor, 1, nullptr};
}

void SharedCursor::Release(HCURSOR hCursor)
{
    if (hCursor == nullptr)
        return;
    CursorHolders** ppLink = FindLink(hCursor);
    CursorHolders* pEntry = *ppLink;
    if (pEntry == nullptr || --pEntry->nHolders > 0)
        return;
    *ppLink = pEntry->pNext;
    delete pEntry;
    // For a shared cursor loaded from another module's resources this
    // destroys nothing; a cursor of the button's own is freed here.
    ::DestroyCursor(hCursor);
}

int SharedCursor::HolderCount(HCURSOR hCursor)
{
    if (hCursor == nullptr)
        return 0;
    CursorHolders* pEntry = *FindLink(hCursor);
    return pEntry != nullptr ? pEntry->nHolders : 0;
}
