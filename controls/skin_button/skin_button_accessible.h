// SkinButtonAccessible: what a screen reader is told of an image button.
//
// The caption of a SkinButton is a picture, and its window text stays empty
// (a text would be drawn over the picture), so the system's standard object
// of the window names it with nothing. The button answers WM_GETOBJECT for
// its client area with this object instead: the standard object, which
// keeps the place, the state, the parent and the navigation the system
// knows, with the button's own name and description (read from the button
// at each call), the role of a push button and a default action that
// presses it as a click does.
//
// A button makes its object at the first WM_GETOBJECT and gives the same
// one to every client for the rest of its life, so that clients that
// compare objects or follow events see one object. When the button's window
// ends (WM_NCDESTROY), or the button object goes first, the object is cut
// from it: it lets go of the standard object, COM drops the connections of
// other apartments and processes (CoDisconnectObject: their calls then fail
// with COM's error for a disconnected object), and a client in the button's
// apartment that still holds it gets CO_E_OBJNOTCONNECTED from every call;
// it ends once the last client lets it go.
//
// An answer to WM_GETOBJECT built on the standard object is what Active
// Accessibility has offered servers from its first version, so it works on
// every Windows from XP SP3 to 11. The annotation service (IAccPropServices)
// came later, and Wine's does nothing (SetHwndPropStr gives E_NOTIMPL), so
// nothing of it could be checked here.
#pragma once

#include "framework/win32.h"

#include <oleacc.h>

class SkinButton;

class SkinButtonAccessible final : public IAccessible, public IOleWindow
{
public:
    // The object of pButton, whose window is hWnd, over pStandard, its
    // standard object for OBJID_CLIENT, which it keeps a reference to.
    // Starts with one reference, the caller's (the button's).
    SkinButtonAccessible(SkinButton* pButton, HWND hWnd, IAccessible* pStandard);
    SkinButtonAccessible(const SkinButtonAccessible&) = delete;
    SkinButtonAccessible& operator=(const SkinButtonAccessible&) = delete;

    // IUnknown: the object is an IAccessible (and so an IDispatch) and an
    // IOleWindow, the interface WindowFromAccessibleObject asks for.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch: the standard object's type information and names; a call by
    // number goes through that type information to this object, so that it
    // gives this object's answers (to the standard object itself only where
    // it has no type information).
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                               DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                        DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                        UINT* puArgErr) override;

    // IAccessible. Name, description, help (the description again: UI
    // Automation reads the help text, not the description), role, default
    // action and the action itself are the button's for CHILDID_SELF;
    // everything else, and any other child id, is the standard object's
    // answer.
    STDMETHODIMP get_accParent(IDispatch** ppdispParent) override;
    STDMETHODIMP get_accChildCount(LONG* pcountChildren) override;
    STDMETHODIMP get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    STDMETHODIMP get_accName(VARIANT varChild, BSTR* pszName) override;
    STDMETHODIMP get_accValue(VARIANT varChild, BSTR* pszValue) override;
    STDMETHODIMP get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP get_accState(VARIANT varChild, VARIANT* pvarState) override;
    STDMETHODIMP get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    STDMETHODIMP get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, LONG* pidTopic) override;
    STDMETHODIMP get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
    STDMETHODIMP get_accFocus(VARIANT* pvarChild) override;
    STDMETHODIMP get_accSelection(VARIANT* pvarChildren) override;
    STDMETHODIMP get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    STDMETHODIMP accSelect(LONG flagsSelect, VARIANT varChild) override;
    STDMETHODIMP accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                             VARIANT varChild) override;
    STDMETHODIMP accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    STDMETHODIMP accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) override;
    STDMETHODIMP accDoDefaultAction(VARIANT varChild) override;
    STDMETHODIMP put_accName(VARIANT varChild, BSTR szName) override;
    STDMETHODIMP put_accValue(VARIANT varChild, BSTR szValue) override;

    // IOleWindow: the button's window; E_FAIL once it is gone.
    STDMETHODIMP GetWindow(HWND* phwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL fEnterMode) override;

    // Cuts the object from its button, for good (see above). Called by the
    // button, which still holds its reference, on the button's thread.
    void Disconnect();

private:
    ~SkinButtonAccessible();

    // The button while its window lives and is bound to it, otherwise null.
    SkinButton* Button() const;

    LONG m_nRefs = 1;
    SkinButton* m_pButton;
    HWND m_hWnd;
    IAccessible* m_pStandard;  // null once disconnected
};
