// Resource lookup (see afx_resource.h).
#include "framework/afx_resource.h"

HINSTANCE AfxGetResourceHandle()
{
    // The executable itself, also when the framework is linked into a test.
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR)
{
    return AfxGetResourceHandle();
}
