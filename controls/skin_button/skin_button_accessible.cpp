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

SkinButtonAccessible::SkinButtonAccessible(HWND hWnd, IAccessible* pStandard)
    : m_hWnd(hWnd), m_pStandard(pStandard)
{
    m_pStandard->AddRef();
}

SkinButtonAccessible::~SkinButtonAccessible()
{
    m_pStandard->Release();
}

SkinButton* SkinButtonAccessible::Button() const
{
    // A client may hold the object long after the button is gone; the calls
    // come in on the button's own thread, where the window map is kept.
    if (!::IsWindow(m_hWnd))
        return nullptr;
    return dynamic_cast<SkinButton*>(CWnd::FromHandlePermanent(m_hWnd));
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
    if (!pctinfo)
        return E_INVALIDARG;
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP SkinButtonAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP SkinButtonAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP SkinButtonAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                          EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// ---- IAccessible: the button's own -----------------------------------------------

STDMETHODIMP SkinButtonAccessible::get_accName(VARIANT varChild, BSTR* pszName)
{
    if (!IsSelf(varChild))
        return m_pStandard->get_accName(varChild, pszName);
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
        return m_pStandard->get_accDescription(varChild, pszDescription);
    if (!pszDescription)
        return E_INVALIDARG;
    *pszDescription = nullptr;
    const SkinButton* pButton = Button();
    if (!pButton)
        return CO_E_OBJNOTCONNECTED;
    return TextForClient(pButton->GetAccessibleDescription(), pszDescription);
}

STDMETHODIMP SkinButtonAccessible::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!IsSelf(varChild))
        return m_pStandard->get_accRole(varChild, pvarRole);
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
        return m_pStandard->get_accDefaultAction(varChild, pszDefaultAction);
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
        return m_pStandard->accDoDefaultAction(varChild);
    if (!Button())
        return CO_E_OBJNOTCONNECTED;
    // A click reaches the button only while it is shown and neither it nor
    // its window is disabled (a message box of the window is open, say).
    HWND hRoot = ::GetAncestor(m_hWnd, GA_ROOT);
    if (!::IsWindowVisible(m_hWnd) || !::IsWindowEnabled(m_hWnd) || !hRoot ||
        !::IsWindowEnabled(hRoot))
        return E_FAIL;
    // Posted, not sent: the client waits for this call to return, and the
    // click may open a box that waits for the user. BM_CLICK presses and
    // releases the button as the mouse does, so the window hears of the
    // click as of any other.
    if (!::PostMessageW(m_hWnd, BM_CLICK, 0, 0))
        return HRESULT_FROM_WIN32(::GetLastError());
    return S_OK;
}

// ---- IAccessible: the standard object's ----------------------------------------

STDMETHODIMP SkinButtonAccessible::get_accParent(IDispatch** ppdispParent)
{
    return m_pStandard->get_accParent(ppdispParent);
}

STDMETHODIMP SkinButtonAccessible::get_accChildCount(LONG* pcountChildren)
{
    return m_pStandard->get_accChildCount(pcountChildren);
}

STDMETHODIMP SkinButtonAccessible::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    return m_pStandard->get_accChild(varChild, ppdispChild);
}

STDMETHODIMP SkinButtonAccessible::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    return m_pStandard->get_accValue(varChild, pszValue);
}

STDMETHODIMP SkinButtonAccessible::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    return m_pStandard->get_accState(varChild, pvarState);
}

STDMETHODIMP SkinButtonAccessible::get_accHelp(VARIANT varChild, BSTR* pszHelp)
{
    return m_pStandard->get_accHelp(varChild, pszHelp);
}

STDMETHODIMP SkinButtonAccessible::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild,
                                                    LONG* pidTopic)
{
    return m_pStandard->get_accHelpTopic(pszHelpFile, varChild, pidTopic);
}

STDMETHODIMP SkinButtonAccessible::get_accKeyboardShortcut(VARIANT varChild,
                                                           BSTR* pszKeyboardShortcut)
{
    return m_pStandard->get_accKeyboardShortcut(varChild, pszKeyboardShortcut);
}

STDMETHODIMP SkinButtonAccessible::get_accFocus(VARIANT* pvarChild)
{
    return m_pStandard->get_accFocus(pvarChild);
}

STDMETHODIMP SkinButtonAccessible::get_accSelection(VARIANT* pvarChildren)
{
    return m_pStandard->get_accSelection(pvarChildren);
}

STDMETHODIMP SkinButtonAccessible::accSelect(LONG flagsSelect, VARIANT varChild)
{
    return m_pStandard->accSelect(flagsSelect, varChild);
}

STDMETHODIMP SkinButtonAccessible::accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth,
                                               LONG* pcyHeight, VARIANT varChild)
{
    return m_pStandard->accLocation(pxLeft, pyTop, pcxWidth, pcyHeight, varChild);
}

STDMETHODIMP SkinButtonAccessible::accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    return m_pStandard->accNavigate(navDir, varStart, pvarEndUpAt);
}

STDMETHODIMP SkinButtonAccessible::accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild)
{
    return m_pStandard->accHitTest(xLeft, yTop, pvarChild);
}

STDMETHODIMP SkinButtonAccessible::put_accName(VARIANT varChild, BSTR szName)
{
    return m_pStandard->put_accName(varChild, szName);
}

STDMETHODIMP SkinButtonAccessible::put_accValue(VARIANT varChild, BSTR szValue)
{
    return m_pStandard->put_accValue(varChild, szValue);
}

// ---- IOleWindow --------------------------------------------------------------

STDMETHODIMP SkinButtonAccessible::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_INVALIDARG;
    *phwnd = m_hWnd;
    return S_OK;
}

STDMETHODIMP SkinButtonAccessible::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
