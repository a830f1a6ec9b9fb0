// The image button through Active Accessibility, asked in this process as a
// screen reader asks from its own: the name and description its owner gave
// (read at each call, converted from code page 936), the role of a push
// button, a default action that clicks it when a click would reach it; the
// rest is the system's standard object, and an object held past its button
// says the button is gone.
#include "tests/button/button_fixture.h"

#include "tests/support/screen_reader.h"

#include <oleacc.h>

namespace {

VARIANT Child(LONG nId)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = nId;
    return v;
}

IAccessible* ClientObjectOf(HWND hWnd)
{
    IAccessible* pAccessible = nullptr;
    ::AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                 reinterpret_cast<void**>(&pAccessible));
    return pAccessible;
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
    CString strText;
    button.GetWindowText(strText);
    EXPECT_TRUE(strText.IsEmpty()) << "the window text stays empty, or the caption would draw it";

    // An object taken earlier reads the texts as they are now, in UTF-16.
    IAccessible* pAccessible = ClientObjectOf(hButton);
    ASSERT_NE(nullptr, pAccessible);
    button.SetAccessibleName("数据恢复");
    BSTR bstrName = nullptr;
    EXPECT_EQ(S_OK, pAccessible->get_accName(Child(CHILDID_SELF), &bstrName));
    EXPECT_STREQ(L"数据恢复", bstrName);
    ::SysFreeString(bstrName);

    // Children, place and window object are the system's: a button has no
    // child 1, and its place is its window's.
    bstrName = nullptr;
    EXPECT_EQ(E_INVALIDARG, pAccessible->get_accName(Child(1), &bstrName));
    ::SysFreeString(bstrName);
    LONG x = 0, y = 0, cx = 0, cy = 0;
    EXPECT_EQ(S_OK, pAccessible->accLocation(&x, &y, &cx, &cy, Child(CHILDID_SELF)));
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

TEST_F(ButtonWorld, AnObjectHeldPastItsButtonSaysTheButtonIsGone)
{
    ScreenReaderThread com;
    IAccessible* pAccessible = nullptr;
    {
        ProbeButton button;
        AddButton(button);
        button.SetAccessibleName("自动备份");
        pAccessible = ClientObjectOf(button.GetSafeHwnd());
        ASSERT_NE(nullptr, pAccessible);
        button.DestroyWindow();
    }
    BSTR bstr = nullptr;
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->get_accName(Child(CHILDID_SELF), &bstr));
    EXPECT_EQ(nullptr, bstr);
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, pAccessible->accDoDefaultAction(Child(CHILDID_SELF)));
    pAccessible->Release();
    FwPump();
    EXPECT_EQ(0, m_parent.m_nClicks);
}
