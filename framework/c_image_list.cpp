// CImageList (see c_image_list.h).
#include "framework/c_image_list.h"
#include "framework/c_dc.h"
#include "framework/common_controls.h"

// Owns one image list handle: Attach takes it, Draw and GetImageInfo use it and return FALSE
// without one, and DeleteImageList destroys it, at the latest from here.
CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    if (!m_hImageList || !pDC)
        return FALSE;
    return comctl::ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
{
    if (!m_hImageList || !pImageInfo)
        return FALSE;
    return comctl::ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    if (!hImageList)
        return FALSE;
    if (hImageList != m_hImageList) {
        DeleteImageList();
        m_hImageList = hImageList;
    }
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    BOOL bOk = comctl::ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return bOk;
}
