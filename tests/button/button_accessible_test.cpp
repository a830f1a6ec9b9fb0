// The image button through Active Accessibility, asked in this process as a
// screen reader asks from its own: the name and description its owner gave
// (read at each call, converted from code page 936), the role of a push
// button, a default action that clicks it when a click would reach it; the
// rest is the system's standard object, and an object held past its button
// says the button is gone.
#include "tests/button/button_fixture.h"

#include "tests/support/screen_reader.h"
#include "tests/support/thread.h"

#include <oleacc.h>

namespace {

// The object's identity (IUnknown), as COM compares objects.
IUnknown* IdentityOf(HWND hWnd)
{
    IAccessible* pAccessible = ClientObjectOf(hWnd);
    if (!pAccessible)
        return nullptr;
    IUnknown* pUnknown = nullptr;
    pAccessible->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pUnknown));
    pAccessible->Release();
    return pUnknown;
}

}  // namespace

TEST_F(ButtonWorld, ScreenReaderHearsTheNameAndDescriptionTheOwnerGaveAPushButtonWithAnAction)
{
    ScreenReaderThread com;
    ProbeButton button;
    AddButton(button);
    const HWND hButton = button.GetSafeHwnd();

    Heard unnamed = Hear(hButton);
    ASSERT_EQ(S_OK, unnamed.hrObject);
    EXPECT_EQ(S_FALSE, unnamed.hrName);
    EXPECT_EQ(S_FALSE, unnamed.hrDescription);
    EXPECT_EQ(S_FALSE, unnamed.hrHelp);
    EXPECT_EQ(ROLE_SYSTEM_PUSHBUTTON, unnamed.nRole);
    EXPECT_EQ(S_OK, unnamed.hrDefaultAction);
    EXPECT_EQ("按下", unnamed.defaultAction);
    EXPECT_EQ(hButton, unnamed.hWnd);

    button.SetAccessibleName("自动备份");
    button.SetAccessibleDescription("自动备份：打开资源管理器");
    Heard named = Hear(hButton);
    EXPECT_EQ(S_OK, named.hrName);
    EXPECT_EQ("自动备份", named.name);
    EXPECT_EQ(S_OK, named.hrDescription);
    EXPECT_EQ("自动备份：打开资源管理器", named.description);
    // UI Automation takes the help text, not the description.
    EXPECT_EQ(S_OK, named.hrHelp);
    EXPECT_EQ("自动备份：打开资源管理器", named.help);
    CString strText;
    button.GetWindowText(strText);
    EXPECT_TRUE(strText.IsEmpty()) << "the window text stays empty, or the caption would draw it";

    // An object taken earlier reads the texts as they are now, in UTF-16.
    IAccessible* pAccessible = ClientObjectOf(hButton);
    ASSERT_NE(nullptr, pAccessible);
    button.SetAccessibleName("数据恢复");
    BSTR bstrName = nullptr;
    EXPECT_EQ(S_OK, pAccessible->get_accName(AccessibleChild(CHILDID_SELF), &bstrName));
    EXPECT_STREQ(L"数据恢复", bstrName);
    ::SysFreeString(bstrName);

    // Children, place and window object are the system's: a button has no
    // child 1, and its place is its window's.
    bstrName = nullptr;
    EXPECT_EQ(E_INVALIDARG, pAccessible->get_accName(AccessibleChild(1), &bstrName));
    ::SysFreeString(bstrName);
    LONG x = 0, y = 0, cx = 0, cy = 0;
    EXPECT_EQ(S_OK, pAccessible->accLocation(&x, &y, &cx, &cy, AccessibleChild(CHILDID_SELF)));
    RECT rc = {};
    ::GetWindowRect(hButton, &rc);
    EXPECT_EQ(rc.left, x);
    EXPECT_EQ(rc.top, y);
    EXPECT_EQ(rc.right - rc.left, cx);
    EXPECT_EQ(rc.bottom - rc.top, cy);
    pAccessible->Release();
    EXPECT_NE(ROLE_SYSTEM_PUSHBUTTON, Hear(m_parent.GetSafeHwnd()).nRole) << "only the button answers";
}

TEST_F(ButtonWorld, DefaultActionClicksTheButtonOnlyWhereAClickWouldReachIt)
{
    ScreenReaderThread com;
    ProbeButton button;
    AddButton(button);
    const HWND hButton = button.GetSafeHwnd();
    ::SetFocus(m_parent.GetSafeHwnd());

    // Posted: the click comes once the button's thread takes its messages.
    ASSERT_EQ(S_OK, DoDefaultAction(hButton));
    EXPECT_EQ(0, m_parent.m_nClicks);
    EXPECT_TRUE(PumpUntil([&] { return m_parent.m_nClicks == 1; }, 3000));
    EXPECT_EQ(hButton, ::GetFocus()) << "a click gives the button the focus";

    // Hidden, disabled, or in a disabled window (a message box of the window
    // is open): a click would not reach it, and nothing is posted.
    struct Case
    {
        const char* what;
        void (*pfnBreak)(HWND hButton, HWND hParent);
        void (*pfnMend)(HWND hButton, HWND hParent);
    };
    const Case cases[] = {
        {"hidden", [](HWND h, HWND) { ::ShowWindow(h, SW_HIDE); }, [](HWND h, HWND) { ::ShowWindow(h, SW_SHOW); }},
        {"disabled", [](HWND h, HWND) { ::EnableWindow(h, FALSE); }, [](HWND h, HWND) { ::EnableWindow(h, TRUE); }},
        {"window disabled", [](HWND, HWND p) { ::EnableWindow(p, FALSE); }, [](HWND, HWND p) { ::EnableWindow(p, TRUE); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.pfnBreak(hButton, m_parent.GetSafeHwnd());
        EXPECT_EQ(E_FAIL, DoDefaultAction(hButton));
        FwPump();  // everything queued is dispatched
        EXPECT_EQ(1, m_parent.m_nClicks);
        c.pfnMend(hButton, m_parent.GetSafeHwnd());
    }
    ASSERT_EQ(S_OK, DoDefaultAction(hButton));
    EXPECT_TRUE(PumpUntil([&] { return m_parent.m_nClicks == 2; }, 3000));
}

// Two activations before the first click is handled both pass the check
// at the call; the first click may then open a box that disables the
// window, and the second must not be handled inside it.
TEST_F(ButtonWorld, ASecondActivationIsDroppedWhenTheFirstClickDisabledTheWindow)
{
    ScreenReaderThread com;
    ProbeButton button;
    AddButton(button);
    const HWND hButton = button.GetSafeHwnd();
    IAccessible* pAccessible = ClientObjectOf(hButton);
    ASSERT_NE(nullptr, pAccessible);
    FwPump();
    ASSERT_EQ(S_OK, pAccessible->accDoDefaultAction(AccessibleChild(CHILDID_SELF)));
    ASSERT_EQ(S_OK, pAccessible->accDoDefaultAction(AccessibleChild(CHILDID_SELF)));
    // The first activation's message, and only it: the click it makes opens
    // a box, which disables the window for as long as it is open.
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, hButton, 0, 0, PM_REMOVE));
    ::DispatchMessageW(&msg);
    EXPECT_EQ(1, m_parent.m_nClicks);
    ::EnableWindow(m_parent.GetSafeHwnd(), FALSE);
    FwPump();  // the box's loop: everything queued is dispatched
    EXPECT_EQ(1, m_parent.m_nClicks) << "a click was handled while the window was disabled";
    ::EnableWindow(m_parent.GetSafeHwnd(), TRUE);
    FwPump();
    EXPECT_EQ(1, m_parent.m_nClicks) << "a dropped activation stays dropped";

    // Both handled while the window takes clicks: two clicks, as two mouse clicks.
    ASSERT_EQ(S_OK, pAccessible->accDoDefaultAction(AccessibleChild(CHILDID_SELF)));
    ASSERT_EQ(S_OK, pAccessible->accDoDefaultAction(AccessibleChild(CHILDID_SELF)));
    EXPECT_TRUE(PumpUntil([&] { return m_parent.m_nClicks == 3; }, 3000));
    pAccessible->Release();
}

TEST_F(ButtonWorld, EveryAskGivesTheSameObjectForTheButtonsWholeLife)
{
    ScreenReaderThread com;
    ProbeButton button;
    AddButton(button);
    IUnknown* pFirst = IdentityOf(button.GetSafeHwnd());
    ASSERT_NE(nullptr, pFirst);
    for (int i = 0; i < 3; ++i)
    {
        IUnknown* pAgain = IdentityOf(button.GetSafeHwnd());
        EXPECT_EQ(pFirst, pAgain) << i;
        if (pAgain)
            pAgain->Release();
    }
    pFirst->Release();
    // Nobody holds it now but the button: asked again, it is still the one.
    IUnknown* pLater = IdentityOf(button.GetSafeHwnd());
    EXPECT_EQ(pFirst, pLater);
    if (pLater)
        pLater->Release();
}

TEST_F(ButtonWorld, IDispatchNamesAndCallsAreTheStandardObjectsOnTheButtonsAnswers)
{
    ScreenReaderThread com;
    ProbeButton button;
    AddButton(button);
    button.SetAccessibleName("自动备份");
    IAccessible* pAccessible = ClientObjectOf(button.GetSafeHwnd());
    ASSERT_NE(nullptr, pAccessible);
    IAccessible* pStandard = nullptr;
    ASSERT_EQ(S_OK, ::CreateStdAccessibleObject(button.GetSafeHwnd(), OBJID_CLIENT, IID_IAccessible,
                                                reinterpret_cast<void**>(&pStandard)));

    // The names a script asks for are the standard object's: the same
    // answer, whatever the system's object gives.
    OLECHAR szName[] = L"accName";
    LPOLESTR names[] = {szName};
    DISPID nOurs = DISPID_UNKNOWN, nStandard = DISPID_UNKNOWN;
    const HRESULT hrOurs = pAccessible->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &nOurs);
    const HRESULT hrStandard = pStandard->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &nStandard);
    EXPECT_EQ(hrStandard, hrOurs);
    EXPECT_EQ(nStandard, nOurs);
    UINT nOursCount = 7, nStandardCount = 7;
    EXPECT_EQ(pStandard->GetTypeInfoCount(&nStandardCount), pAccessible->GetTypeInfoCount(&nOursCount));
    EXPECT_EQ(nStandardCount, nOursCount);

    // A call by number reads what the button says where the system can
    // call it at all; where it cannot, the same refusal as the system's.
    VARIANT arg = AccessibleChild(CHILDID_SELF);
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    VARIANT ours, standard;
    ::VariantInit(&ours);
    ::VariantInit(&standard);
    const HRESULT hrCallOurs = pAccessible->Invoke(DISPID_ACC_NAME, IID_NULL, LOCALE_USER_DEFAULT,
                                                   DISPATCH_PROPERTYGET, &params, &ours, nullptr, nullptr);
    const HRESULT hrCallStandard = pStandard->Invoke(DISPID_ACC_NAME, IID_NULL, LOCALE_USER_DEFAULT,
                                                     DISPATCH_PROPERTYGET, &params, &standard, nullptr, nullptr);
    if (SUCCEEDED(hrCallOurs))
    {
        ASSERT_EQ(VT_BSTR, ours.vt);
        EXPECT_STREQ(L"自动备份", ours.bstrVal);
    }
    else
    {
        EXPECT_EQ(hrCallStandard, hrCallOurs);
    }
    ::VariantClear(&ours);
    ::VariantClear(&standard);
    pStandard->Release();
    pAccessible->Release();
}

TEST_F(ButtonWorld, AnObjectHeldPastItsButtonSaysTheButtonIsGone)
{
    ScreenReaderThread com;
    // Held past the window's end, and past the end of the button object too.
    for (bool bObjectGoesToo : {false, true})
    {
        SCOPED_TRACE(bObjectGoesToo ? "button object gone" : "window gone");
        IAccessible* pAccessible = nullptr;
        ProbeButton* pButton = new ProbeButton;
        AddButton(*pButton);
        pButton->SetAccessibleName("自动备份");
        pButton->SetAccessibleDescription("自动备份：打开资源管理器");
        pAccessible = ClientObjectOf(pButton->GetSafeHwnd());
        ASSERT_NE(nullptr, pAccessible);
        pButton->DestroyWindow();
        if (bObjectGoesToo)
        {
            delete pButton;
            pButton = nullptr;
        }
        BSTR bstr = nullptr;
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->get_accName(AccessibleChild(CHILDID_SELF), &bstr));
        EXPECT_EQ(nullptr, bstr);
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->get_accDescription(AccessibleChild(CHILDID_SELF), &bstr));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->get_accHelp(AccessibleChild(CHILDID_SELF), &bstr));
        EXPECT_EQ(nullptr, bstr);
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->accDoDefaultAction(AccessibleChild(CHILDID_SELF)));
        // What the standard object answered for the window is gone with it.
        LONG x = 0, y = 0, cx = 0, cy = 0;
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->accLocation(&x, &y, &cx, &cy, AccessibleChild(CHILDID_SELF)));
        VARIANT state;
        ::VariantInit(&state);
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->get_accState(AccessibleChild(CHILDID_SELF), &state));
        EXPECT_EQ(VT_EMPTY, state.vt);
        HWND hWnd = reinterpret_cast<HWND>(1);
        EXPECT_TRUE(FAILED(::WindowFromAccessibleObject(pAccessible, &hWnd)));
        EXPECT_EQ(nullptr, hWnd) << "no handle of a window that is gone";
        pAccessible->Release();
        FwPump();
        EXPECT_EQ(0, m_parent.m_nClicks);
        delete pButton;
    }
}

// A screen reader is another apartment (in another process, or on another
// thread as here): its calls come through COM, and once the window is gone
// they fail, the standard object's part included, instead of answering for
// a window that is no more.
TEST_F(ButtonWorld, CallsFromAnotherApartmentFailCleanlyOnceTheWindowIsGone)
{
    ScreenReaderThread com;
    ProbeButton* pButton = new ProbeButton;
    AddButton(*pButton);
    pButton->SetAccessibleName("自动备份");
    const HWND hButton = pButton->GetSafeHwnd();
    HANDLE hGone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    volatile LONG nStep = 0;
    HRESULT hrBefore = E_UNEXPECTED, hrAfter = E_UNEXPECTED, hrPlaceAfter = E_UNEXPECTED;
    std::wstring nameBefore;
    TestThread reader([&] {
        ScreenReaderThread readerCom;
        IAccessible* pAccessible = ClientObjectOf(hButton);
        BSTR bstr = nullptr;
        if (pAccessible)
            hrBefore = pAccessible->get_accName(AccessibleChild(CHILDID_SELF), &bstr);
        nameBefore = bstr ? bstr : L"";
        ::SysFreeString(bstr);
        ::InterlockedExchange(&nStep, 1);
        ::WaitForSingleObject(hGone, 10000);
        bstr = nullptr;
        if (pAccessible) {
            hrAfter = pAccessible->get_accName(AccessibleChild(CHILDID_SELF), &bstr);
            ::SysFreeString(bstr);
            LONG x = 0, y = 0, cx = 0, cy = 0;
            hrPlaceAfter = pAccessible->accLocation(&x, &y, &cx, &cy, AccessibleChild(CHILDID_SELF));
            pAccessible->Release();
        }
        ::InterlockedExchange(&nStep, 2);
    });
    // This thread serves the button's apartment while the reader asks.
    ASSERT_TRUE(PumpUntil([&] { return nStep == 1; }, 10000));
    EXPECT_EQ(S_OK, hrBefore);
    EXPECT_EQ(L"自动备份", nameBefore);
    pButton->DestroyWindow();
    delete pButton;
    ::SetEvent(hGone);
    EXPECT_TRUE(PumpUntil([&] { return nStep == 2; }, 10000));
    reader.Join();
    ::CloseHandle(hGone);
    // The object's own answer, or COM's for an object disconnected from its
    // clients (Wine's COM says RPC_S_UNKNOWN_IF for it).
    auto saysGone = [](HRESULT hr) {
        return hr == CO_E_OBJNOTCONNECTED || hr == RPC_E_DISCONNECTED ||
               hr == HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF);
    };
    EXPECT_TRUE(saysGone(hrAfter)) << std::hex << hrAfter;
    EXPECT_TRUE(saysGone(hrPlaceAfter)) << std::hex << hrPlaceAfter;
}
