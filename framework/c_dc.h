// Device contexts:
//   CDC            a device context, owned (CreateCompatibleDC, Attach) or
//                  borrowed (FromHandle), with the drawing calls the program makes
//   CPaintDC       BeginPaint in the constructor, EndPaint in the destructor
//   CClientDC      GetDC of a window (or of the screen) and ReleaseDC
//   CScopedSelect  selects an object into a DC and selects the previous one
//                  back into that same DC when it goes out of scope
//
// An owning CDC deletes its DC (DeleteDC) in its destructor. SelectObject
// returns the previously selected object as a borrowed wrapper, so the
// usual "select, draw, select the old one back" reads naturally.
#pragma once

#include "framework/win32.h"
#include "framework/c_gdi_object.h"
#include "framework/c_point.h"

class CWnd;
class CString;

class CDC
{
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    CDC(CDC&& other) noexcept;

    // A wrapper that borrows hDC; it never deletes or releases it.
    static CDC* FromHandle(HDC hDC);

    // Takes ownership of hDC (deleted with DeleteDC). Null is refused; a DC
    // already owned is deleted first.
    BOOL Attach(HDC hDC);
    // A memory DC compatible with pDC, or with the screen when pDC is null.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

    // The bitmap selected before, borrowed, or null.
    CBitmap* SelectObject(CBitmap* pBitmap);
    // Region selection gives the region type (NULLREGION, SIMPLEREGION, ...).
    // Null removes the clip region.
    int SelectClipRgn(CRgn* pRgn);

    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop);
    int SetStretchBltMode(int nStretchMode);

    // A rectangle outline one pixel wide: top and left edges in crTopLeft,
    // bottom and right edges in crBottomRight, inside the rectangle.
    void Draw3dRect(LPCRECT lpRect, COLORREF crTopLeft, COLORREF crBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF crTopLeft, COLORREF crBottomRight);
    // Fills with one colour; the DC's background colour is left as it was.
    void FillSolidRect(LPCRECT lpRect, COLORREF cr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF cr);
    // The system's focus rectangle: a dotted outline, XORed onto what is there.
    void DrawFocusRect(LPCRECT lpRect);

    // Program text, drawn and measured through the wide calls. nCount -1:
    // up to the terminator. DT_MODIFYSTRING is not offered.
    int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const;

    COLORREF SetTextColor(COLORREF crColor);
    int SetBkMode(int nBkMode);

    BOOL DrawIcon(int x, int y, HICON hIcon);

    // DCs currently owned by CDC objects (not counting CPaintDC/CClientDC,
    // which release rather than delete), for tests.
    static long GetLiveCount();

    HDC m_hDC = nullptr;

protected:
    friend void AfxDeleteTempMaps();
    static void DeleteTempMap();

private:
    bool m_bOwned = false;  // DeleteDC in the destructor
};

// BeginPaint/EndPaint for one WM_PAINT of pWnd.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

// GetDC/ReleaseDC: the client area of pWnd, or the whole screen for null.
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// Selects an object (bitmap, font, pen, brush) into hDC for the guard's
// lifetime; the previous object goes back into the same DC even if a CDC
// wrapper is re-attached meanwhile. Regions are refused (use SelectClipRgn).
class CScopedSelect
{
public:
    CScopedSelect(HDC hDC, HGDIOBJ hObject);
    CScopedSelect(CDC& dc, CGdiObject& object) : CScopedSelect(dc.GetSafeHdc(), object.GetSafeHandle()) {}
    ~CScopedSelect();
    CScopedSelect(const CScopedSelect&) = delete;
    CScopedSelect& operator=(const CScopedSelect&) = delete;

    // The object that was selected before; null when the selection failed.
    HGDIOBJ GetPrevious() const { return m_hPrevious; }

private:
    HDC m_hDC;
    HGDIOBJ m_hPrevious;
};
