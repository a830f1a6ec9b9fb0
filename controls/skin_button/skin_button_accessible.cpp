// SkinButtonAccessible (see skin_button_accessible.h).
#include "controls/skin_button/skin_button_accessible.h"

#include "controls/skin_button/skin_button.h"
#include "framework/code_page.h"

namespace {

// What a screen reader offers to do with a button (program text).
const char kPressAction[] = "按下";

bool IsSelf(const VARIANT& varChild)
{
    return varChild.vt == VT_I4 && varChild.lVal == CHILDID_SELF;
}

// Program text as a string for the client: converted from code page 936;
// S_FALSE and no string for an empty text, which the client takes as none.
HRESULT TextForClient(const CString& strText, BSTR* pbstr)
{
    *pbstr = nullptr;
    if (strText.IsEmpty())
        return S_FALSE;
    CWideText wide(strText, strText.GetLength());
    *pbstr = ::SysAllocStringLen(wide, static_cast<UINT>(wide.GetLength()));
    return *pbstr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

SkinButtonAccessible::SkinButtonAccessible(SkinButton* pButton, HWND hWnd, IAccessible* pStandard)
    : m_pButton(pButton), m_hWnd(hWnd), m_pStandard(pStandard)
{
    m_pStandard->AddRef();
}

SkinButtonAccessible::~SkinButtonAccessible()
{
    if (m_pStandard)
        m_pStandard->Release();
}

void SkinButtonAccessible::Disconnect()
{
    if (!m_pStandard)
        return;
    m_pButton = nullptr;
    m_hWnd = nullptr;
    m_pStandard->Release();
    m_pStandard = nullptr;
    // The stubs of other processes' proxies let go of their references; the
    // button's own keeps the object alive through this call.
    ::CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

SkinButton* SkinButtonAccessible::Button() const
{
    // A button whose window was taken from it (unsubclassed) no longer
    // speaks for that window either.
    if (!m_pButton || m_pButton->GetSafeHwnd() != m_hWnd)
        return nullptr;
    return m_pButton;
}

// ---- IUnknown ----------------------------------------------------------------

STDMETHODIMP SkinButtonAccessible::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible))
        *ppvObject = static_cast<IAccessible*>(this);
    else if (riid == __uuidof(IOleWindow))
        *ppvObject = static_cast<IOleWindow*>(this);
    else {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) SkinButtonAccessible::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_nRefs));
}

STDMETHODIMP_(ULONG) SkinButtonAccessible::Release()
{
    const LONG nRefs = ::InterlockedDecrement(&m_nRefs);
    if (nRefs == 0)
        delete this;
    return static_cast<ULONG>(nRefs);
}

// ---- IDispatch ---------------------------------------------------------------

STDMETHODIMP SkinButtonAccessible::GetTypeInfoCount(UINT* pctinfo)
{
    if (!m_pStandard) {
        if (pctinfo)
            *pctinfo = 0;
        return CO_E_OBJNOTCONNECTED;
    }
    return m_pStandard->GetTypeInfoCount(pctinfo);
}

STDMETHODIMP SkinButtonAccessible::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo)
{
    if (!m_pStandard) {
        if (ppTInfo)
            *ppTInfo = nullptr;
        return CO_E_OBJNOTCONNECTED;
    }
    return m_pStandard->GetTypeInfo(iTInfo, lcid, ppTInfo);
}

STDMETHODIMP SkinButtonAccessible::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                 LCID lcid, DISPID* rgDispId)
{
    if (!m_pStandard)
        return CO_E_OBJNOTCONNECTED;
    return m_pStandard->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId);
}

namespace {

// The type information of IAccessible's methods themselves: a dual
// interface's dispatch description leads to it.
ITypeInfo* InterfaceTypeInfo(ITypeInfo* pInfo)
{
    TYPEATTR* pAttr = nullptr;
    if (FAILED(pInfo->GetTypeAttr(&pAttr)) || !pAttr)
        return nullptr;
    const TYPEKIND kind = pAttr->typekind;
    const bool bDual = (pAttr->wTypeFlags & TYPEFLAG_FDUAL) != 0;
    pInfo->ReleaseTypeAttr(pAttr);
    if (kind == TKIND_INTERFACE) {
        pInfo->AddRef();
        return pInfo;
    }
    HREFTYPE hRef = 0;
    ITypeInfo* pInterface = nullptr;
    if (kind == TKIND_DISPATCH && bDual && SUCCEEDED(pInfo->GetRefTypeOfImplType(-1, &hRef)) &&
        SUCCEEDED(pInfo->GetRefTypeInfo(hRef, &pInterface)))
        return pInterface;
    return nullptr;
}

}  // namespace

STDMETHODIMP SkinButtonAccessible::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                          DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                          EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!m_pStandard)
        return CO_E_OBJNOTCONNECTED;
    ITypeInfo* pInfo = nullptr;
    if (SUCCEEDED(m_pStandard->GetTypeInfo(0, lcid, &pInfo)) && pInfo) {
        ITypeInfo* pInterface = InterfaceTypeInfo(pInfo);
        pInfo->Release();
        if (pInterface) {
            if (riid != IID_NULL) {
                pInterface->Release();
                return DISP_E_UNKNOWNINTERFACE;
            }
            // Through this object's own methods, so the button's answers.
            const HRESULT hr = pInterface->Invoke(static_cast<IAccessible*>(this), dispIdMember, wFlags,
                                                  pDispParams, pVarResult, pExcepInfo, puArgErr);
            pInterface->Release();
            return hr;
        }
    }
    return m_pStandard->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo,
                               puArgErr);
}

// ---- IAccessible: the button's own -----------------------------------------------

STDMETHODIMP SkinButtonAccessible::get_accName(VARIANT varChild, BSTR* pszName)
{
    if (!IsSelf(varChild))
        return m_pStandard ? m_pStandard->get_accName(varChild, pszName) : CO_E_OBJNOTCONNECTED;
    if (!pszName)
        return E_INVALIDARG;
    *pszName = nullptr;
    const SkinButton* pButton = Button();
    if (!pButton)
        return CO_E_OBJNOTCONNECTED;
    return TextForClient(pButton->GetAccessibleName(), pszName);
}

STDMETHODIMP SkinButtonAccessible::get_accDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (!IsSelf(varChild))
        return m_pStandard ? m_pStandard->get_accDescription(varChild, pszDescription) : CO_E_OBJNOTCONNECTED;
    if (!pszDescription)
        return E_INVALIDARG;
    *pszDescription = nullptr;
    const SkinButton* pButton = Button();
    if (!pButton)
        return CO_E_OBJNOTCONNECTED;
    return TextForClient(pButton->GetAccessibleDescription(), pszDescription);
}

STDMETHODIMP SkinButtonAccessible::get_accHelp(VARIANT varChild, BSTR* pszHelp)
{
    if (!IsSelf(varChild))
        return m_pStandard ? m_pStandard->get_accHelp(varChild, pszHelp) : CO_E_OBJNOTCONNECTED;
    if (!pszHelp)
        return E_INVALIDARG;
    *pszHelp = nullptr;
    const SkinButton* pButton = Button();
    if (!pButton)
        return CO_E_OBJNOTCONNECTED;
    // UI Automation reads the help text where Active Accessibility clients
    // read the description: both say what the button does.
    return TextForClient(pButton->GetAccessibleDescription(), pszHelp);
}

STDMETHODIMP SkinButtonAccessible::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!IsSelf(varChild))
        return m_pStandard ? m_pStandard->get_accRole(varChild, pvarRole) : CO_E_OBJNOTCONNECTED;
    if (!pvarRole)
        return E_INVALIDARG;
    // Wine's standard object calls every client area a client; Windows'
    // calls a button a push button, and so does this one everywhere.
    pvarRole->vt = VT_I4;
    pvarRole->lVal = ROLE_SYSTEM_PUSHBUTTON;
    return S_OK;
}

STDMETHODIMP SkinButtonAccessible::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (!IsSelf(varChild))
        return m_pStandard ? m_pStandard->get_accDefaultAction(varChild, pszDefaultAction) : CO_E_OBJNOTCONNECTED;
    if (!pszDefaultAction)
        return E_INVALIDARG;
    *pszDefaultAction = nullptr;
    if (!Button())
        return CO_E_OBJNOTCONNECTED;
    return TextForClient(kPressAction, pszDefaultAction);
}

STDMETHODIMP SkinButtonAccessible::accDoDefaultAction(VARIANT varChild)
{
    if (!IsSelf(varChild))
        return m_pStandard ? m_pStandard->accDoDefaultAction(varChild) : CO_E_OBJNOTCONNECTED;
    const SkinButton* pButton = Button();
    if (!pButton)
        return CO_E_OBJNOTCONNECTED;
    if (!pButton->ClickWouldReach())
        return E_FAIL;
    // Posted, not sent: the client waits for this call to return, and the
    // click may open a box that waits for the user. The button asks again
    // whether the click reaches it when the message arrives: a second
    // activation made before the first one's click was handled passes the
    // check here too.
    if (!::PostMessageW(m_hWnd, SkinButton::WM_DEFAULTACTION, 0, 0))
        return HRESULT_FROM_WIN32(::GetLastError());
    return S_OK;
}

// ---- IAccessible: the standard object's ----------------------------------------
// (none once the object is cut from its button)

STDMETHODIMP SkinButtonAccessible::get_accParent(IDispatch** ppdispParent)
{
    return m_pStandard ? m_pStandard->get_accParent(ppdispParent) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accChildCount(LONG* pcountChildren)
{
    return m_pStandard ? m_pStandard->get_accChildCount(pcountChildren) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    return m_pStandard ? m_pStandard->get_accChild(varChild, ppdispChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    return m_pStandard ? m_pStandard->get_accValue(varChild, pszValue) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    return m_pStandard ? m_pStandard->get_accState(varChild, pvarState) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild,
                                                    LONG* pidTopic)
{
    return m_pStandard ? m_pStandard->get_accHelpTopic(pszHelpFile, varChild, pidTopic) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accKeyboardShortcut(VARIANT varChild,
                                                           BSTR* pszKeyboardShortcut)
{
    return m_pStandard ? m_pStandard->get_accKeyboardShortcut(varChild, pszKeyboardShortcut) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accFocus(VARIANT* pvarChild)
{
    return m_pStandard ? m_pStandard->get_accFocus(pvarChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::get_accSelection(VARIANT* pvarChildren)
{
    return m_pStandard ? m_pStandard->get_accSelection(pvarChildren) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::accSelect(LONG flagsSelect, VARIANT varChild)
{
    return m_pStandard ? m_pStandard->accSelect(flagsSelect, varChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth,
                                               LONG* pcyHeight, VARIANT varChild)
{
    return m_pStandard ? m_pStandard->accLocation(pxLeft, pyTop, pcxWidth, pcyHeight, varChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    return m_pStandard ? m_pStandard->accNavigate(navDir, varStart, pvarEndUpAt) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild)
{
    return m_pStandard ? m_pStandard->accHitTest(xLeft, yTop, pvarChild) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::put_accName(VARIANT varChild, BSTR szName)
{
    return m_pStandard ? m_pStandard->put_accName(varChild, szName) : CO_E_OBJNOTCONNECTED;
}

STDMETHODIMP SkinButtonAccessible::put_accValue(VARIANT varChild, BSTR szValue)
{
    return m_pStandard ? m_pStandard->put_accValue(varChild, szValue) : CO_E_OBJNOTCONNECTED;
}

// ---- IOleWindow --------------------------------------------------------------

STDMETHODIMP SkinButtonAccessible::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_INVALIDARG;
    *phwnd = m_hWnd;
    return m_hWnd ? S_OK : E_FAIL;
}

STDMETHODIMP SkinButtonAccessible::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
