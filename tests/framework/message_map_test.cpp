// Message maps: order, chaining and Default(), on real windows (a handler
// that throws: fault_test.cpp).
#include "tests/framework/recording_window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends messages to real windows and checks which map entries run, in what order and with what
// result. BaseWnd and DerivedWnd have overlapping entries that write to g_trail and set the
// result; the fixture subclasses a recording window with DerivedWnd, so a message that no entry
// handles, or that a handler passes to Default(), turns up in RecordedMessages(). Both records
// outlive a single test, which is why SetUp clears them. CrackerWnd has typed handlers instead,
// which store their unpacked arguments for the test to compare.
std::string g_trail;  // handlers append their names

class BaseWnd : public CWnd
{
protected:
    DECLARE_MESSAGE_MAP()
};

// Each entry has its own result value, so the number alone tells which one answered: 91 for
// WM_USER + 1 would mean that the derived entry had been passed over.
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_WND_MSG(WM_USER + 1, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "base1 "; r = 91; return true; })
    ON_WND_MSG(WM_USER + 2, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "base2 "; r = 22; return true; })
    ON_WND_MSG(WM_USER + 3, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "base3 "; r = 33; return true; })
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd
{
public:
    LRESULT OnOuter(WPARAM, LPARAM)
    {
        // A handler that sends to its own window before calling Default.
        SendMessage(WM_USER + 6, 6, 66);
        return Default();
    }
    LRESULT OnInner(WPARAM, LPARAM) { return Default(); }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_WND_MSG(WM_USER + 1, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "derived1 "; r = 11; return true; })
    ON_WND_MSG(WM_USER + 1, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "derived1-again "; r = 12; return true; })
    // Declines: the search goes on to the base map.
    ON_WND_MSG(WM_USER + 3, [](CWnd*, WPARAM, LPARAM, LRESULT& r) { g_trail += "derived3-declines "; r = 99; return false; })
    ON_MESSAGE(WM_USER + 5, OnOuter)
    ON_MESSAGE(WM_USER + 6, OnInner)
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_trail.clear();
        RecordedMessages().clear();
        m_hWnd = CreateRecordingWindow();
        ASSERT_TRUE(m_hWnd);
        ASSERT_TRUE(m_wnd.SubclassWindow(m_hWnd));
        // Creating and subclassing the window may already have sent messages to it, so the record
        // is emptied once more to let the tests count from zero.
        RecordedMessages().clear();
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so m_wnd is still there for the
        // window's last messages. The check covers a window that is already gone.
        if (::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
    }

    HWND m_hWnd = nullptr;
    DerivedWnd m_wnd;
};

TEST_F(MessageMapTest, MostDerivedFirstMatchWinsAndBaseIsReached)
{
    struct Case
    {
        UINT message;
        const char* trail;
        LRESULT result;
        bool reachesOriginal;
    } cases[] = {
        {WM_USER + 1, "derived1 ", 11, false},                 // derived over base, first entry only
        {WM_USER + 2, "base2 ", 22, false},                    // only the base has it
        {WM_USER + 3, "derived3-declines base3 ", 33, false},  // "not handled" goes on
        {WM_USER + 4, "", RecordedResult(WM_USER + 4), true},  // nobody: the original procedure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message - WM_USER);
        g_trail.clear();
        RecordedMessages().clear();
        EXPECT_EQ(c.result, ::SendMessageA(m_hWnd, c.message, 0, 0));
        EXPECT_EQ(c.trail, g_trail);
        // The exact count also catches a message that was handled and passed on, or passed on
        // twice.
        EXPECT_EQ(c.reachesOriginal ? 1u : 0u, RecordedMessages().size());
    }
}

TEST_F(MessageMapTest, DefaultPassesTheHandlersOwnMessageAfterAReentrantSend)
{
    LRESULT r = ::SendMessageA(m_hWnd, WM_USER + 5, 5, 55);
    EXPECT_EQ(RecordedResult(WM_USER + 5), r);
    const auto& seen = RecordedMessages();
    // The inner message comes first, because its Default() runs while the outer handler is still
    // waiting for SendMessage to return.
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(WM_USER + 6u, seen[0].message);
    EXPECT_EQ(6u, seen[0].wParam);
    EXPECT_EQ(66, seen[0].lParam);
    // The outer handler's Default still carries its own message.
    EXPECT_EQ(WM_USER + 5u, seen[1].message);
    EXPECT_EQ(5u, seen[1].wParam);
    EXPECT_EQ(55, seen[1].lParam);
    EXPECT_EQ(m_hWnd, seen[1].hWnd);
}

// The named entries hand the handler its arguments as the program's
// handlers expect them.
class CrackerWnd : public CWnd
{
public:
    UINT m_nFlags = 0;
    POINT m_pt = {};
    // Starts at 99 because SIZE_RESTORED is 0, so a handler that did not run cannot look like one
    // that did.
    UINT m_nType = 99;
    int m_cx = 0, m_cy = 0;
    HWND m_hCursorWnd = nullptr;
    UINT m_nHitTest = 0, m_nMouseMsg = 0;
    UINT m_nSysId = 0;
    LPARAM m_lSysParam = 0;
    HDC m_hEraseDC = nullptr;

protected:
    void OnMouseMove(UINT nFlags, CPoint pt) { m_nFlags = nFlags; m_pt = pt; }
    void OnSize(UINT nType, int cx, int cy) { m_nType = nType; m_cx = cx; m_cy = cy; Default(); }
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
    {
        m_hCursorWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
        m_nHitTest = nHitTest;
        m_nMouseMsg = message;
        // Neither TRUE nor FALSE, so the test can see that the value reaches the sender without
        // being reduced to 1.
        return 7;
    }
    void OnSysCommand(UINT nID, LPARAM lParam) { m_nSysId = nID; m_lSysParam = lParam; }
    BOOL OnEraseBkgnd(CDC* pDC) { m_hEraseDC = pDC->GetSafeHdc(); return TRUE; }
    // An invented value that is compared but not used as a cursor.
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(0x1234); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CrackerWnd, CWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_SYSCOMMAND()
    ON_WM_ERASEBKGND()
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

TEST(MessageMapEntries, HandlersGetTheirArgumentsAndResults)
{
    CrackerWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "cracker", WS_OVERLAPPEDWINDOW, 10, 10, 100, 100, nullptr, nullptr));
    HWND h = wnd.GetSafeHwnd();

    ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 17));
    EXPECT_EQ(static_cast<UINT>(MK_LBUTTON), wnd.m_nFlags);
    // The low word holds -5 as 0xFFFB. It has to be read as a signed 16-bit number, since an
    // unsigned reading gives 65531.
    EXPECT_EQ(-5, wnd.m_pt.x);  // left of the window: negative
    EXPECT_EQ(17, wnd.m_pt.y);

    ::SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    EXPECT_EQ(static_cast<UINT>(SIZE_RESTORED), wnd.m_nType);
    EXPECT_EQ(300, wnd.m_cx);
    EXPECT_EQ(200, wnd.m_cy);

    EXPECT_EQ(7, ::SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(h, wnd.m_hCursorWnd);
    EXPECT_EQ(static_cast<UINT>(HTCLIENT), wnd.m_nHitTest);
    EXPECT_EQ(static_cast<UINT>(WM_MOUSEMOVE), wnd.m_nMouseMsg);

    ::SendMessageA(h, WM_SYSCOMMAND, 0x0013, 0x00450023);
    // The id arrives whole: masking off its low four bits would turn 0x0013 into 0x0010.
    EXPECT_EQ(0x0013u, wnd.m_nSysId);
    EXPECT_EQ(0x00450023, wnd.m_lSysParam);

    HDC hDC = ::GetDC(h);
    EXPECT_EQ(TRUE, ::SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hDC), 0));
    EXPECT_EQ(hDC, wnd.m_hEraseDC);
    ::ReleaseDC(h, hDC);

    EXPECT_EQ(0x1234, ::SendMessageA(h, WM_QUERYDRAGICON, 0, 0));
    AfxDeleteTempMaps();
}

} // namespace
