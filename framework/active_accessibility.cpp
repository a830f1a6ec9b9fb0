// Active Accessibility through oleacc.dll (see active_accessibility.h).
#include "framework/active_accessibility.h"

#include "framework/system_library.h"

namespace {

typedef HRESULT(WINAPI* CreateStdAccessibleObjectFn)(HWND, LONG, REFIID, void**);
typedef LRESULT(WINAPI* LresultFromObjectFn)(REFIID, WPARAM, LPUNKNOWN);

struct Oleacc
{
    CreateStdAccessibleObjectFn pfnCreateStdAccessibleObject = nullptr;
    LresultFromObjectFn pfnLresultFromObject = nullptr;
};

// Loaded once and never released: the standard objects are its code.
const Oleacc& TheOleacc()
{
    static const Oleacc s_oleacc = [] {
        Oleacc oleacc;
        if (HMODULE hModule = LoadSystemLibrary(L"oleacc.dll")) {
            oleacc.pfnCreateStdAccessibleObject =
                ProcAddress<CreateStdAccessibleObjectFn>(hModule, "CreateStdAccessibleObject");
            oleacc.pfnLresultFromObject = ProcAddress<LresultFromObjectFn>(hModule, "LresultFromObject");
        }
        return oleacc;
    }();
    return s_oleacc;
}

}  // namespace

HRESULT AfxCreateStdAccessibleObject(HWND hWnd, LONG idObject, REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    const Oleacc& oleacc = TheOleacc();
    if (!oleacc.pfnCreateStdAccessibleObject)
        return E_NOTIMPL;
    return oleacc.pfnCreateStdAccessibleObject(hWnd, idObject, riid, ppvObject);
}

LRESULT AfxLresultFromObject(REFIID riid, WPARAM wParam, IUnknown* pUnknown)
{
    const Oleacc& oleacc = TheOleacc();
    if (!oleacc.pfnLresultFromObject)
        return 0;
    return oleacc.pfnLresultFromObject(riid, wParam, pUnknown);
}
