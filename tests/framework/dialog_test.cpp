// CDialog: the modal loop, the owner, data exchange and the command routing,
// with a real dialog on the display driven by posted messages and keys.
#include "tests/support/fw_test_support.h"
#include "framework/framework.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <stdlib.h>

namespace {

// Runs real modal dialogs built from an in-memory template and checks what DoModal returns, what
// becomes of the owner and which handlers ran. A test puts its script into m_onInit, which
// OnInitDialog calls once the controls are bound; the script mostly posts messages, so they wait
// in the queue until the modal loop fetches them. WM_TEST_END then closes the dialog with its
// wParam as the result. Filters and handlers append to g_trail, and the dialog keeps what it saw
// in members that can still be read after its window is gone.
const WORD IDC_LABEL = 200;
const WORD IDC_BUTTON = 201;
const UINT WM_TEST_PASS = WM_USER + 8;   // passes every filter
const UINT WM_TEST_EATEN = WM_USER + 9;  // the button's filter eats it
const UINT WM_TEST_END = WM_USER + 20;   // EndDialog(wParam)
const UINT WM_TEST_DESTROY = WM_USER + 21;

std::string g_trail;

class ProbeButton : public CButton
{
public:
    int m_nPreSubclass = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_TEST_PASS || pMsg->message == WM_TEST_EATEN)
            g_trail += "button-filter ";
        // TRUE marks the message as consumed, so neither the dialog's filter nor the map entry
        // sees it. If it were dispatched after all, the entry would leave "button-dispatch-eaten "
        // in the trail.
        if (pMsg->message == WM_TEST_EATEN)
            return TRUE;
        return CButton::PreTranslateMessage(pMsg);
    }

protected:
    // Counts how often this object is bound to a window, which shows whether a repeated exchange
    // binds it again.
    void PreSubclassWindow() override { ++m_nPreSubclass; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ProbeButton, CButton)
    ON_WND_MSG(WM_TEST_PASS, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "button-dispatch "; r = 0; return true; })
    ON_WND_MSG(WM_TEST_EATEN, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "button-dispatch-eaten "; r = 0; return true; })
END_MESSAGE_MAP()

const DWORD kTestDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;

class TestDialog : public CDialog
{
public:
    // The cast keeps the first base argument a number, since a literal 0 is also a null pointer
    // constant. m_template is constructed only after the base, so the template is filled and
    // handed over in the body; as a member it lives as long as the dialog does.
    explicit TestDialog(CWnd* pParent = nullptr, DWORD dwStyle = kTestDialogStyle, int x = 0, int y = 0)
        : CDialog(UINT(0), pParent), m_template(dwStyle, x, y, 160, 60, L"fw dialog")
    {
        m_template.AddControl(0x0080, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 100, 5, 50, 14, L"OK");
        m_template.AddControl(0x0080, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 100, 22, 50, 14, L"Cancel");
        m_template.AddControl(0x0082, IDC_LABEL, SS_NOTIFY | WS_VISIBLE, 5, 5, 80, 10, L"label");
        m_template.AddControl(0x0080, IDC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 5, 22, 50, 14, L"b");
        InitModalIndirect(m_template.Get(), pParent);
    }

    std::function<void(TestDialog&)> m_onInit;
    ProbeButton m_button;
    CStatic m_label;
    int m_nExchanges = 0;
    HWND m_hOwnerSeen = nullptr;
    // Starts as TRUE, so a test that expects FALSE passes only if an owner was found and was seen
    // disabled.
    BOOL m_bOwnerEnabledInside = TRUE;
    RECT m_rcEndOfInit = {};  // where the window was as OnInitDialog returned
    RECT m_rcShown = {};      // where it was when WM_TEST_END ended it

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_TEST_PASS || pMsg->message == WM_TEST_EATEN)
            g_trail += "dialog-filter ";
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        ++m_nExchanges;
        DDX_Control(pDX, IDC_BUTTON, m_button);
        DDX_Control(pDX, IDC_LABEL, m_label);
    }
    BOOL OnInitDialog() override
    {
        // The base call runs the first exchange, so m_button and m_label already have their
        // windows when m_onInit uses them.
        CDialog::OnInitDialog();
        UpdateData(FALSE);  // a second exchange binds nothing twice
        m_hOwnerSeen = ::GetWindow(m_hWnd, GW_OWNER);
        if (m_hOwnerSeen)
            m_bOwnerEnabledInside = ::IsWindowEnabled(m_hOwnerSeen);
        // Runs before the rectangle is taken, so a move or resize made by the script counts as
        // part of the initialisation.
        if (m_onInit)
            m_onInit(*this);
        ::GetWindowRect(m_hWnd, &m_rcEndOfInit);
        return TRUE;
    }
    void OnOK() override { g_trail += "OnOK "; CDialog::OnOK(); }
    void OnCancel() override { g_trail += "OnCancel "; CDialog::OnCancel(); }

    // Reads the rectangle while the window still exists, before EndDialog. The scripts post this
    // message, so it is handled after OnInitDialog has returned and shows the final placement.
    LRESULT OnTestEnd(WPARAM wParam, LPARAM)
    {
        ::GetWindowRect(m_hWnd, &m_rcShown);
        EndDialog(static_cast<int>(wParam));
        return 0;
    }
    // Destroys the window without EndDialog, so the loop has to notice by itself that its window
    // is gone.
    LRESULT OnTestDestroy(WPARAM, LPARAM) { DestroyWindow(); return 0; }
    DECLARE_MESSAGE_MAP()

private:
    FwDialogTemplate m_template;
};
BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_MESSAGE(WM_TEST_END, OnTestEnd)
    ON_MESSAGE(WM_TEST_DESTROY, OnTestDestroy)
    ON_WND_MSG(WM_TIMER, [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& r) {
        // A way out for dialogs whose input may not close them. 99 is neither IDOK nor IDCANCEL,
        // so a key or button case fails instead of hanging, while the F1 test expects exactly this
        // value.
        static_cast<ThisClass*>(pWnd)->EndDialog(99); r = 0; return true; })
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_trail.clear();
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
        FwPump(0);
    }
    void TearDown() override
    {
        // A WM_QUIT left in the thread's queue would end the next test's modal loop at once. The
        // filter range takes out quit messages and leaves the others.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        AfxDeleteTempMaps();
    }
    CWnd m_owner;
};

TEST_F(DialogTest, RunsModallyOverADisabledOwnerAndEndsWithEndDialog)
{
    TestDialog dlg(&m_owner);
    LRESULT defId = 0;
    dlg.m_onInit = [&](TestDialog& d) {
        // Default() of the dialog reaches the dialog manager.
        defId = d.SendMessage(DM_GETDEFID);
        // Posted, not sent: a sent message would call EndDialog while the dialog is still
        // initialising, and the loop would not be exercised.
        d.PostMessage(WM_TEST_END, 42);
    };
    EXPECT_EQ(42, dlg.DoModal());
    EXPECT_EQ(m_owner.GetSafeHwnd(), dlg.m_hOwnerSeen);
    EXPECT_FALSE(dlg.m_bOwnerEnabledInside);
    EXPECT_TRUE(m_owner.IsWindowEnabled());
    EXPECT_EQ(nullptr, dlg.GetSafeHwnd());  // the window is gone, the object unbound
    // The reply holds the default button's id in the low word and DC_HASDEFID in the high word.
    // The id is IDOK because the template gives that button BS_DEFPUSHBUTTON.
    EXPECT_EQ(IDOK, LOWORD(defId));
    EXPECT_EQ(DC_HASDEFID, HIWORD(defId));
}

TEST_F(DialogTest, DataExchangeBindsEachControlOnce)
{
    TestDialog dlg(&m_owner);
    // Filled in by the script, because the bindings no longer exist when DoModal returns.
    HWND hButtonSeen = nullptr;
    bool bButtonBound = false, bLabelBound = false;
    dlg.m_onInit = [&](TestDialog& d) {
        hButtonSeen = d.m_button.GetSafeHwnd();
        // Comparing addresses shows that the handle maps to the member itself and not to some
        // other wrapper of the same window.
        bButtonBound = CWnd::FromHandlePermanent(::GetDlgItem(d.GetSafeHwnd(), IDC_BUTTON)) == &d.m_button;
        bLabelBound = CWnd::FromHandlePermanent(::GetDlgItem(d.GetSafeHwnd(), IDC_LABEL)) == &d.m_label;
        d.PostMessage(WM_TEST_END, 1);
    };
    dlg.DoModal();
    // One exchange comes from CDialog::OnInitDialog and one from UpdateData(FALSE), yet the
    // button's count below stays at 1.
    EXPECT_EQ(2, dlg.m_nExchanges);
    EXPECT_EQ(1, dlg.m_button.m_nPreSubclass);
    EXPECT_NE(nullptr, hButtonSeen);
    EXPECT_TRUE(bButtonBound);
    EXPECT_TRUE(bLabelBound);
    EXPECT_EQ(nullptr, dlg.m_button.GetSafeHwnd());  // unbound with the dialog's end
}

TEST_F(DialogTest, PreTranslateMessageReachesTheTargetAndItsParentsBeforeDispatch)
{
    TestDialog dlg(&m_owner);
    dlg.m_onInit = [](TestDialog& d) {
        ::PostMessageA(d.m_button.GetSafeHwnd(), WM_TEST_PASS, 0, 0);
        ::PostMessageA(d.m_button.GetSafeHwnd(), WM_TEST_EATEN, 0, 0);
        // Posted messages keep their order, so both probes are through the filters before this one
        // ends the loop.
        d.PostMessage(WM_TEST_END, 1);
    };
    dlg.DoModal();
    EXPECT_EQ("button-filter dialog-filter button-dispatch "  // passes: up the chain, then dispatched
              "button-filter ",                               // eaten: goes no further
              g_trail);
}

TEST_F(DialogTest, OkAndCancelReachTheirVirtualsFromKeysButtonsAndTheCloseBox)
{
    // The key cases post WM_KEYDOWN to a child control, so they work only if the loop gives dialog
    // keys their meaning. The other two rely on the button's own click notification and on the
    // system's handling of SC_CLOSE.
    struct Case
    {
        const char* name;
        std::function<void(TestDialog&)> drive;
        INT_PTR result;
        const char* trail;
    } cases[] = {
        {"Escape", [](TestDialog& d) { ::PostMessageA(d.m_button.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0x00010001); },
         IDCANCEL, "OnCancel "},
        {"Enter", [](TestDialog& d) { ::PostMessageA(d.m_button.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0x001C0001); },
         IDOK, "OnOK "},
        {"OK clicked", [](TestDialog& d) { ::PostMessageA(::GetDlgItem(d.GetSafeHwnd(), IDOK), BM_CLICK, 0, 0); },
         IDOK, "OnOK "},
        {"close box", [](TestDialog& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); },
         IDCANCEL, "OnCancel "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_trail.clear();
        TestDialog dlg(&m_owner);
        dlg.m_onInit = [&](TestDialog& d) {
            c.drive(d);
            ::SetTimer(d.GetSafeHwnd(), 1, 2000, nullptr);  // ends it if the input went nowhere
        };
        EXPECT_EQ(c.result, dlg.DoModal());
        // Exactly one entry means that the virtual ran once and its counterpart did not run.
        EXPECT_EQ(c.trail, g_trail);
        EXPECT_TRUE(m_owner.IsWindowEnabled());
    }
}

// An application whose command map routes ID_HELP to OnHelp, as the
// program's does.
class HelpApp : public CWinApp
{
protected:
    const AppCommandMap* GetCommandMap() const override { return &s_map; }
    static const AppCommandEntry s_entries[];
    static const AppCommandMap s_map;
};
const AppCommandEntry HelpApp::s_entries[] = {{ID_HELP, [](CWinApp* pApp) { pApp->OnHelp(); }}};
// Links to the map of CWinApp for commands not listed here. The 1 is the number of rows in
// s_entries and has to grow with them.
const AppCommandMap HelpApp::s_map = {&CWinApp::s_commandMap, s_entries, 1};

class MainWindow : public CWnd
{
public:
    int m_nHelp = 0;
    // Counts the request without calling the base, so no help viewer opens during the test.
    void WinHelp(DWORD_PTR, UINT) override { ++m_nHelp; }
};

TEST_F(DialogTest, WithoutAParentTheMainWindowOwnsItAndF1ReachesItsWinHelp)
{
    std::unique_ptr<HelpApp> pOwnApp;
    if (!AfxGetApp())
        pOwnApp.reset(new HelpApp);
    CWinApp* pApp = AfxGetApp();
    MainWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 300, 200, nullptr, nullptr));
    CWnd* pOldMain = pApp->m_pMainWnd;
    pApp->m_pMainWnd = &main;

    TestDialog dlg;  // no parent, like the About box
    dlg.m_onInit = [](TestDialog& d) {
        // A real key press: the system makes F1 a help request.
        ::SetForegroundWindow(d.GetSafeHwnd());
        ::SetFocus(d.m_button.GetSafeHwnd());
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        // The key goes to the window in front: pressed only while it is this one.
        if (::GetForegroundWindow() == d.GetSafeHwnd())
            ::SendInput(2, keys, sizeof(INPUT));
        ::SetTimer(d.GetSafeHwnd(), 1, 500, nullptr);
    };
    EXPECT_EQ(99, dlg.DoModal());
    EXPECT_EQ(main.GetSafeHwnd(), dlg.m_hOwnerSeen);
    EXPECT_FALSE(dlg.m_bOwnerEnabledInside);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_EQ(1, main.m_nHelp);

    // The main window itself has no owner.
    TestDialog self;
    pApp->m_pMainWnd = &self;
    self.m_onInit = [](TestDialog& d) { d.PostMessage(WM_TEST_END, 3); };
    EXPECT_EQ(3, self.DoModal());
    EXPECT_EQ(nullptr, self.m_hOwnerSeen);
    pApp->m_pMainWnd = pOldMain;
}

TEST_F(DialogTest, AQuitRequestEndsTheLoopAndIsPostedAgain)
{
    TestDialog dlg(&m_owner);
    dlg.m_onInit = [](TestDialog&) { ::PostQuitMessage(7); };
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_TRUE(m_owner.IsWindowEnabled());
    MSG msg;
    // The exit code travels in wParam, so 7 has to survive the modal loop and the second posting
    // for an outer loop to see the same request.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
}

TEST_F(DialogTest, TheLoopEndsWhenTheWindowIsGone)
{
    TestDialog dlg(&m_owner);
    dlg.m_onInit = [](TestDialog& d) { d.PostMessage(WM_TEST_DESTROY); };
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_TRUE(m_owner.IsWindowEnabled());
    EXPECT_EQ(nullptr, dlg.GetSafeHwnd());
}

RECT WindowRectOf(const CWnd& wnd)
{
    // Zeroed so that a failed call, for instance on an object without a window, yields an empty
    // rectangle and not stray values.
    RECT rc = {};
    ::GetWindowRect(wnd.GetSafeHwnd(), &rc);
    return rc;
}

POINT CentreOf(const RECT& rc)
{
    return POINT{ (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 };
}

// Centres agree to the pixel that halving an odd size loses.
void ExpectSameCentre(const RECT& rcA, const RECT& rcB)
{
    POINT a = CentreOf(rcA), b = CentreOf(rcB);
    // An owner from 50 to 350 has its centre at 200. A dialog 161 wide centred on it starts at 50
    // + 139 / 2 = 119 and ends at 280, and 399 / 2 gives 199, one pixel off.
    EXPECT_LE(abs(a.x - b.x), 1) << a.x << " vs " << b.x;
    EXPECT_LE(abs(a.y - b.y), 1) << a.y << " vs " << b.y;
}

TEST_F(DialogTest, OpensCentredOnItsOwnerOrOnTheScreenWithoutOne)
{
    TestDialog owned(&m_owner);
    owned.m_onInit = [](TestDialog& d) { d.PostMessage(WM_TEST_END, 1); };
    ASSERT_EQ(1, owned.DoModal());
    ExpectSameCentre(WindowRectOf(m_owner), owned.m_rcShown);

    CWinApp* pApp = AfxGetApp();
    CWnd* pOldMain = pApp ? pApp->m_pMainWnd : nullptr;
    // A dialog without a parent takes the main window as its owner, so that pointer is cleared for
    // this run.
    if (pApp)
        pApp->m_pMainWnd = nullptr;
    TestDialog unowned;
    unowned.m_onInit = [](TestDialog& d) { d.PostMessage(WM_TEST_END, 1); };
    ASSERT_EQ(1, unowned.DoModal());
    if (pApp)
        pApp->m_pMainWnd = pOldMain;
    EXPECT_EQ(nullptr, unowned.m_hOwnerSeen);
    MONITORINFO mi = {};
    // GetMonitorInfo fails unless cbSize is set beforehand.
    mi.cbSize = sizeof(mi);
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromPoint(POINT{ 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &mi));
    // The work area leaves out the taskbar, so its centre can differ from that of the whole
    // screen.
    ExpectSameCentre(mi.rcWork, unowned.m_rcShown);
}

TEST_F(DialogTest, ADialogThatPlacesItselfStaysWhereItPutItself)
{
    ::SetCursorPos(900, 700);  // where a dialog centred on the mouse goes
    struct Case
    {
        const char* name;
        DWORD dwStyle;
        std::function<void(TestDialog&)> init;
    };
    const Case cases[] = {
        { "moved by its initialisation", kTestDialogStyle,
          [](TestDialog& d) { d.SetWindowPos(nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER); } },
        { "sized by its initialisation", kTestDialogStyle,
          [](TestDialog& d) { d.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER); } },
        { "shown by its initialisation", kTestDialogStyle,
          [](TestDialog& d) { d.ShowWindow(SW_SHOWNA); } },
        { "DS_CENTER", kTestDialogStyle | DS_CENTER, nullptr },
        { "DS_CENTERMOUSE", kTestDialogStyle | DS_CENTERMOUSE, nullptr },
        { "DS_ABSALIGN", kTestDialogStyle | DS_ABSALIGN, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog dlg(&m_owner, c.dwStyle, 20, 30);
        dlg.m_onInit = [&c](TestDialog& d) {
            // The DS_ cases have no script, and calling an empty std::function throws.
            if (c.init)
                c.init(d);
            d.PostMessage(WM_TEST_END, 1);
        };
        ASSERT_EQ(1, dlg.DoModal());
        // Centring on the owner would have moved it.
        POINT ptOwner = CentreOf(WindowRectOf(m_owner));
        POINT ptInit = CentreOf(dlg.m_rcEndOfInit);
        // Makes sure the case can tell the difference: a dialog that already lay near the owner's
        // centre would look the same whether centred or left alone. Centres at 200,150 and 190,148
        // give 10 + 2 = 12, just enough.
        EXPECT_GT(abs(ptOwner.x - ptInit.x) + abs(ptOwner.y - ptInit.y), 10);
        EXPECT_TRUE(::EqualRect(&dlg.m_rcEndOfInit, &dlg.m_rcShown));
    }
}

TEST_F(DialogTest, AMissingTemplateFailsWithoutTouchingTheOwner)
{
    CDialog dlg(30000u, &m_owner);
    EXPECT_EQ(-1, dlg.DoModal());
    // Catches an owner that was disabled before the template was looked up and then left that way.
    EXPECT_TRUE(m_owner.IsWindowEnabled());
}

} // namespace
