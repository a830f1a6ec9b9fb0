// What a screen reader is told of a window (see screen_reader.h).
#include "tests/support/screen_reader.h"

#include "tests/support/program_text.h"

#include <objbase.h>

namespace {

// Asks a window's client object, through Active Accessibility, what it tells a screen reader. Hear
// and DoDefaultAction both get the object from ClientObjectOf, address it as CHILDID_SELF and
// release it before they return. The calling thread needs COM for this, which a ScreenReaderThread
// object holds open while it lives.
VARIANT Self() { return AccessibleChild(CHILDID_SELF); }

// A string the object gave, as program text; it is freed here.
std::string Take(BSTR bstr)
{
    // The stored length is used, and a null BSTR, which a failed call leaves, becomes an empty
    // string.
    std::string text = bstr ? Gbk(bstr, static_cast<int>(::SysStringLen(bstr))) : std::string();
    ::SysFreeString(bstr);
    return text;
}

}  // namespace

VARIANT AccessibleChild(LONG nId)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = nId;
    return v;
}

IAccessible* ClientObjectOf(HWND hWnd, HRESULT* phr)
{
    IAccessible* pAccessible = nullptr;
    const HRESULT hr = ::AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                    reinterpret_cast<void**>(&pAccessible));
    if (phr)
        *phr = hr;
    return SUCCEEDED(hr) ? pAccessible : nullptr;
}

// S_FALSE, for COM already initialised on this thread, counts as success and needs its own
// CoUninitialize too.
ScreenReaderThread::ScreenReaderThread()
    : m_bInitialised(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ScreenReaderThread::~ScreenReaderThread()
{
    if (m_bInitialised)
        ::CoUninitialize();
}

Heard Hear(HWND hWnd)
{
    Heard heard;
    IAccessible* pAccessible = ClientObjectOf(hWnd, &heard.hrObject);
    if (!pAccessible)
        return heard;
    // Set to null before each call, since Take has freed the last string and a failing call may
    // leave the pointer as it was.
    BSTR bstr = nullptr;
    heard.hrName = pAccessible->get_accName(Self(), &bstr);
    heard.name = Take(bstr);
    bstr = nullptr;
    heard.hrDescription = pAccessible->get_accDescription(Self(), &bstr);
    heard.description = Take(bstr);
    bstr = nullptr;
    heard.hrHelp = pAccessible->get_accHelp(Self(), &bstr);
    heard.help = Take(bstr);
    bstr = nullptr;
    heard.hrDefaultAction = pAccessible->get_accDefaultAction(Self(), &bstr);
    heard.defaultAction = Take(bstr);
    VARIANT v;
    ::VariantInit(&v);
    // A role may also come as a string; nRole then stays -1 and VariantClear frees the string.
    if (SUCCEEDED(pAccessible->get_accRole(Self(), &v)) && v.vt == VT_I4)
        heard.nRole = v.lVal;
    ::VariantClear(&v);
    if (SUCCEEDED(pAccessible->get_accState(Self(), &v)) && v.vt == VT_I4)
        heard.nState = v.lVal;
    ::VariantClear(&v);
    ::WindowFromAccessibleObject(pAccessible, &heard.hWnd);
    pAccessible->Release();
    return heard;
}

HRESULT DoDefaultAction(HWND hWnd)
{
    HRESULT hr = E_FAIL;
    IAccessible* pAccessible = ClientObjectOf(hWnd, &hr);
    if (!pAccessible)
        return hr;
    hr = pAccessible->accDoDefaultAction(Self());
    pAccessible->Release();
    return hr;
}
