// CImageList: owner of an image list (HIMAGELIST), destroyed with the
// object; move-only, like the GDI owners.
#pragma once

#include "framework/win32.h"
#include "framework/c_point.h"

class CDC;
class CBitmap;

class CImageList
{
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    CImageList(CImageList&& other) noexcept;
    CImageList& operator=(CImageList&& other) noexcept;

    // nFlags: ILC_COLOR24, ILC_MASK, ... FALSE if a list is held already.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Each gives the index of the new image, or -1.
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(HICON hIcon);

    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
    int GetImageCount() const;

    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    // Takes ownership; a list already held is destroyed first. Null is refused.
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    HIMAGELIST m_hImageList = nullptr;
};
