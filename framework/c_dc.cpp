// Device contexts (see c_dc.h).
#include "framework/c_dc.h"
#include "framework/c_string.h"
#include "framework/c_wnd.h"
#include "framework/code_page.h"

#include <memory>
#include <unordered_map>

namespace {

// Follows m_bOwned, not the number of CDC objects: Attach raises it, DeleteDC lowers it, and a
// move leaves it alone because ownership only changes hands.
long g_nLiveDCs = 0;

std::unordered_map<HDC, std::unique_ptr<CDC>>& TempMap()
{
    static std::unordered_map<HDC, std::unique_ptr<CDC>> s_map;
    return s_map;
}

HDC SafeHdc(const CDC* pDC) { return pDC ? pDC->GetSafeHdc() : nullptr; }

} // namespace

CDC::~CDC()
{
    if (m_bOwned)
        DeleteDC();
}

// The source is emptied so that its destructor does not delete the DC the new object now owns.
CDC::CDC(CDC&& other) noexcept : m_hDC(other.m_hDC), m_bOwned(other.m_bOwned)
{
    other.m_hDC = nullptr;
    other.m_bOwned = false;
}

// Repeated calls with one handle give the same wrapper until DeleteTempMap destroys it, so the
// pointer must not be kept for later.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    auto& map = TempMap();
    auto it = map.find(hDC);
    if (it != map.end())
        return it->second.get();
    std::unique_ptr<CDC> p(new CDC);
    p->m_hDC = hDC;  // borrowed: m_bOwned stays false
    CDC* raw = p.get();
    map.emplace(hDC, std::move(p));
    return raw;
}

// Destroying these wrappers leaves their DCs alive, since a borrowed wrapper has m_bOwned false
// and its destructor skips DeleteDC.
void CDC::DeleteTempMap() { TempMap().clear(); }

BOOL CDC::Attach(HDC hDC)
{
    if (!hDC)
        return FALSE;
    // Attaching the handle already held only turns a borrowed DC into an owned one, counted once.
    // Going on to the DeleteDC below would destroy the very handle being attached.
    if (hDC == m_hDC) {
        if (!m_bOwned) {
            m_bOwned = true;
            ++g_nLiveDCs;
        }
        return TRUE;
    }
    if (m_bOwned)
        DeleteDC();
    m_hDC = hDC;
    m_bOwned = true;
    ++g_nLiveDCs;
    return TRUE;
}

// The new DC is made before Attach deletes the old one, so pDC may be this same object. If
// creation fails, Attach refuses the null and the DC held before stays.
BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    return Attach(::CreateCompatibleDC(SafeHdc(pDC)));
}

// A borrowed DC is refused and stays usable through this wrapper.
BOOL CDC::DeleteDC()
{
    if (!m_hDC || !m_bOwned)
        return FALSE;
    BOOL bOk = ::DeleteDC(m_hDC);
    // The handle is gone for us either way: a DC that refuses deletion is
    // not one we can use any more.
    m_hDC = nullptr;
    m_bOwned = false;
    --g_nLiveDCs;
    return bOk;
}

long CDC::GetLiveCount() { return g_nLiveDCs; }

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    if (!m_hDC || !pBitmap || !pBitmap->GetSafeHandle())
        return nullptr;
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, *pBitmap)));
}

// GDI works on a copy of the region, so the caller still owns pRgn and may delete it afterwards.
int CDC::SelectClipRgn(CRgn* pRgn)
{
    return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(*pRgn) : nullptr);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, SafeHdc(pSrcDC), xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, SafeHdc(pSrcDC), xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}

int CDC::SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF crTopLeft, COLORREF crBottomRight)
{
    if (!lpRect)
        return;
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, crTopLeft, crBottomRight);
}

// For x 10, y 10, cx 5, cy 4 the top covers columns 10 to 13 and the left rows 10 to 12; the right
// column 14 and bottom row 13 run full length, so the top-right and bottom-left corners get
// crBottomRight. At cx 1 the right edge paints over the left one.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF crTopLeft, COLORREF crBottomRight)
{
    if (cx <= 0 || cy <= 0)
        return;
    FillSolidRect(x, y, cx - 1, 1, crTopLeft);           // top
    FillSolidRect(x, y, 1, cy - 1, crTopLeft);           // left
    FillSolidRect(x + cx - 1, y, 1, cy, crBottomRight);  // right
    FillSolidRect(x, y + cy - 1, cx, 1, crBottomRight);  // bottom
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF cr)
{
    if (!lpRect || !m_hDC)
        return;
    // An opaque text-out of nothing fills the rectangle with the background
    // colour, without a brush to create and delete.
    COLORREF crOld = ::SetBkColor(m_hDC, cr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, crOld);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF cr)
{
    RECT rc = {x, y, x + cx, y + cy};
    FillSolidRect(&rc, cr);
}

int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    if (!lpszString || !lpRect)
        return 0;
    // Measured and drawn in its UTF-16 form, as a 936 machine's ANSI call
    // would: the same characters, so the same extent.
    CWideText text = nCount < 0 ? CWideText(lpszString) : CWideText(lpszString, nCount);
    // DT_MODIFYSTRING would let DrawTextW write into the temporary converted text, which the
    // caller never sees. The length passed is that of the converted text, as nCount refers to the
    // narrow string.
    return ::DrawTextW(m_hDC, text, text.GetLength(), lpRect, nFormat & ~DT_MODIFYSTRING);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText(static_cast<LPCSTR>(str), str.GetLength(), lpRect, nFormat);
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    // Stays 0 by 0 for a null string or a count that is not positive.
    SIZE size = {0, 0};
    if (lpszString && nCount > 0) {
        CWideText text(lpszString, nCount);
        ::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &size);
    }
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(static_cast<LPCSTR>(str), str.GetLength());
}

COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }

// ---- CPaintDC, CClientDC ------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    memset(&m_ps, 0, sizeof(m_ps));
    if (m_hWnd)
        m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    // EndPaint must pair with a BeginPaint that succeeded. The base destructor runs next and
    // deletes nothing, because m_bOwned was not set for this DC.
    if (m_hWnd && m_hDC)
        ::EndPaint(m_hWnd, &m_ps);
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    // A window object without a window gets no DC rather than the screen's.
    if (!pWnd || m_hWnd)
        m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    // Uses the window handle saved at construction, so the release matches GetDC even if the CWnd
    // has lost its window since; null matches the screen's DC.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}

// ---- CScopedSelect ------------------------------------------------------

CScopedSelect::CScopedSelect(HDC hDC, HGDIOBJ hObject) : m_hDC(hDC), m_hPrevious(nullptr)
{
    // Regions are clip regions, with nothing to put back: not for this guard.
    if (!hDC || !hObject || ::GetObjectType(hObject) == OBJ_REGION)
        return;
    // Failure shows as null or HGDI_ERROR; both end as null, which makes the destructor do
    // nothing.
    m_hPrevious = ::SelectObject(hDC, hObject);
    if (m_hPrevious == HGDI_ERROR)
        m_hPrevious = nullptr;
}

CScopedSelect::~CScopedSelect()
{
    // The DC must still exist here, so declare the guard after it. Declare it after the selected
    // object too, as GDI objects should not be deleted while selected.
    if (m_hPrevious)
        ::SelectObject(m_hDC, m_hPrevious);
}
