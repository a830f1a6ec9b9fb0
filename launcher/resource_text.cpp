// LoadResourceString (see resource_text.h).
#include "launcher/resource_text.h"

#include "framework/afx_resource.h"

CString LoadResourceString(UINT nID)
{
    // Without a buffer LoadStringW hands out the resource's own text and its
    // length, so nothing is cut at a buffer size.
    LPCWSTR pszText = nullptr;
    int nChars = ::LoadStringW(AfxGetResourceHandle(), nID, reinterpret_cast<LPWSTR>(&pszText), 0);
    if (nChars <= 0 || pszText == nullptr)
        return CString();
    int nBytes = ::WideCharToMultiByte(CP_ACP, 0, pszText, nChars, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return CString();
    CString strText;
    ::WideCharToMultiByte(CP_ACP, 0, pszText, nChars, strText.GetBuffer(nBytes), nBytes, nullptr,
                          nullptr);
    strText.ReleaseBuffer(nBytes);
    return strText;
}
