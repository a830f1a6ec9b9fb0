// GDI object owners (see c_gdi_object.h).
#include "framework/c_gdi_object.h"
#include "framework/code_page.h"
#include "framework/afx_resource.h"
#include "framework/c_dc.h"

#include <memory>
#include <unordered_map>

namespace {

// Owns GDI handles and counts them. A create or load call makes a handle and passes it through
// AttachCreated to Attach, and DeleteObject, run at the latest by the destructor, ends it. The
// counter rises in Attach and falls in Detach and DeleteObject; a move leaves it alone, since one
// owner replaces another. FromHandle takes another path, through TempWrapper, to wrappers flagged
// m_bTemporary that sit in a shared map, stay out of the counter and never delete their handle.
long g_nLiveObjects = 0;

// Borrowed wrappers by handle. One wrapper per handle and class, so that
// FromHandle of the same handle gives the same pointer until released.
struct TempKey
{
    HGDIOBJ hObject;
    // Address of a tag unique to the wrapper class; it is compared, never read through.
    const void* pType;
    bool operator==(const TempKey& o) const { return hObject == o.hObject && pType == o.pType; }
};
struct TempKeyHash
{
    size_t operator()(const TempKey& k) const
    {
        return std::hash<const void*>()(k.hObject) ^ (std::hash<const void*>()(k.pType) << 1);
    }
};
std::unordered_map<TempKey, std::unique_ptr<CGdiObject>, TempKeyHash>& TempMap()
{
    static std::unordered_map<TempKey, std::unique_ptr<CGdiObject>, TempKeyHash> s_map;
    return s_map;
}

} // namespace

CGdiObject::~CGdiObject()
{
    if (!m_bTemporary)
        DeleteObject();
}

CGdiObject::CGdiObject(CGdiObject&& other) noexcept : m_hObject(other.m_hObject)
{
    // Only owners move; a borrowed wrapper is never moved from (it lives in
    // the temporary map), but if it were, the result still borrows.
    m_bTemporary = other.m_bTemporary;
    other.m_hObject = nullptr;
}

CGdiObject& CGdiObject::operator=(CGdiObject&& other) noexcept
{
    if (this != &other) {
        if (!m_bTemporary)
            DeleteObject();
        m_hObject = other.m_hObject;
        m_bTemporary = other.m_bTemporary;
        other.m_hObject = nullptr;
    }
    return *this;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_bTemporary)
        return FALSE;
    // Attaching the handle already held must stop here: going on would delete it and then store
    // the dead value.
    if (hObject == m_hObject)
        return TRUE;
    // DeleteObject clears m_hObject on success, so a handle still there afterwards means GDI
    // refused.
    DeleteObject();
    if (m_hObject)
        return FALSE;  // the old handle could not be deleted; keep it rather than leak it silently
    m_hObject = hObject;
    ++g_nLiveObjects;
    return TRUE;
}

BOOL CGdiObject::AttachCreated(HGDIOBJ hObject)
{
    if (Attach(hObject))
        return TRUE;
    // Spares a handle this wrapper already holds, which Attach refuses too when the wrapper only
    // borrows it.
    if (hObject && hObject != m_hObject)
        ::DeleteObject(hObject);
    return FALSE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    if (h && !m_bTemporary)
        --g_nLiveObjects;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject || m_bTemporary)
        return FALSE;
    if (!::DeleteObject(m_hObject))
        return FALSE;
    m_hObject = nullptr;
    --g_nLiveObjects;
    return TRUE;
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    if (!m_hObject)
        return 0;
    return ::GetObjectW(m_hObject, nCount, lpObject);
}

long CGdiObject::GetLiveCount() { return g_nLiveObjects; }

template <class T> T* CGdiObject::TempWrapper(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    // Each instantiation has its own static, so its address tells wrappers of different classes
    // apart for the same handle.
    static const char s_typeTag = 0;
    TempKey key{hObject, &s_typeTag};
    auto& map = TempMap();
    auto it = map.find(key);
    if (it != map.end())
        return static_cast<T*>(it->second.get());
    std::unique_ptr<T> p(new T);
    p->m_bTemporary = true;
    p->m_hObject = hObject;
    T* raw = p.get();
    map.emplace(key, std::move(p));
    return raw;
}

// Pointers handed out by FromHandle dangle after this; the handles themselves stay open.
void CGdiObject::DeleteTempMap() { TempMap().clear(); }

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return TempWrapper<CBitmap>(hBitmap); }

// ---- CBitmap ------------------------------------------------------------

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return LoadBitmap(MAKEINTRESOURCEA(nIDResource));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    return AttachCreated(::LoadBitmapW(hInst, CWideText(lpszResourceName)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    if (!pDC)
        return FALSE;
    // The bitmap takes the colour format of what pDC has selected: a new memory DC holds a
    // monochrome bitmap and so gives a monochrome result, while a window's DC gives colour.
    return AttachCreated(::CreateCompatibleBitmap(pDC->GetSafeHdc(), nWidth, nHeight));
}

// ---- CRgn ---------------------------------------------------------------

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return AttachCreated(::CreateRectRgn(x1, y1, x2, y2));
}
