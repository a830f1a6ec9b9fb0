// LoadResourceString (see resource_text.h).
#include "launcher/resource_text.h"

#include "framework/afx_resource.h"
#include "framework/code_page.h"

CString LoadResourceString(UINT nID)
{
    // Without a buffer LoadStringW hands out the resource's own text and its
    // length, so nothing is cut at a buffer size.
    LPCWSTR pszText = nullptr;
    int nChars = ::LoadStringW(AfxGetResourceHandle(), nID, reinterpret_cast<LPWSTR>(&pszText), 0);
    if (nChars <= 0 || pszText == nullptr)
        return CString();
    return TextFromWide(pszText, nChars);
}
