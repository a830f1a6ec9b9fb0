// CImageList: owner of an image list (HIMAGELIST), destroyed with the
// object; move-only, like the GDI owners.
#pragma once

#include "framework/win32.h"
#include "framework/c_point.h"

class CDC;

class CImageList
{
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;

    // Takes ownership; a list already held is destroyed first. Null is refused.
    BOOL Attach(HIMAGELIST hImageList);
    BOOL DeleteImageList();

    HIMAGELIST m_hImageList = nullptr;
};
