// GDI object owners (see c_gdi_object.h).
#include "framework/c_gdi_object.h"
#include "framework/afx_resource.h"
#include "framework/c_dc.h"

#include <memory>
#include <unordered_map>

namespace {

long g_nLiveObjects = 0;

// Borrowed wrappers by handle. One wrapper per handle and class, so that
// FromHandle of the same handle gives the same pointer until released.
struct TempKey
{
    HGDIOBJ hObject;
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
    if (hObject == m_hObject)
        return TRUE;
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
    return ::GetObjectA(m_hObject, nCount, lpObject);
}

long CGdiObject::GetLiveCount() { return g_nLiveObjects; }

template <class T> T* CGdiObject::TempWrapper(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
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

void CGdiObject::DeleteTempMap() { TempMap().clear(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return TempWrapper<CGdiObject>(hObject); }
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return TempWrapper<CBitmap>(hBitmap); }
CFont* CFont::FromHandle(HFONT hFont) { return TempWrapper<CFont>(hFont); }
CPen* CPen::FromHandle(HPEN hPen) { return TempWrapper<CPen>(hPen); }
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return TempWrapper<CBrush>(hBrush); }
CRgn* CRgn::FromHandle(HRGN hRgn) { return TempWrapper<CRgn>(hRgn); }

// ---- CBitmap ------------------------------------------------------------

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return LoadBitmap(MAKEINTRESOURCEA(nIDResource));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    return AttachCreated(::LoadBitmapA(hInst, lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    if (!pDC)
        return FALSE;
    return AttachCreated(::CreateCompatibleBitmap(pDC->GetSafeHdc(), nWidth, nHeight));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    return AttachCreated(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

// ---- CFont, CPen, CBrush ------------------------------------------------

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont)
{
    if (!lpLogFont)
        return FALSE;
    return AttachCreated(::CreateFontIndirectA(lpLogFont));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return AttachCreated(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return AttachCreated(::CreateSolidBrush(crColor));
}

// ---- CRgn ---------------------------------------------------------------

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return AttachCreated(::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    return AttachCreated(::CreateRectRgnIndirect(lpRect));
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    if (!m_hObject || !pRgn1)
        return ERROR;
    return ::CombineRgn(*this, *pRgn1, pRgn2 ? static_cast<HRGN>(*pRgn2) : nullptr, nCombineMode);
}

BOOL CRgn::EqualRgn(const CRgn* pRgn) const
{
    if (!m_hObject || !pRgn || !pRgn->m_hObject)
        return FALSE;
    return ::EqualRgn(*this, *pRgn);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_hObject ? ::PtInRegion(*this, x, y) : FALSE;
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    if (!m_hObject || !lpRect)
        return ERROR;
    return ::GetRgnBox(*this, lpRect);
}
