// The image button under the real pointer: hover frames and how often they
// repaint, pressing, the cursor, the tooltip control, and what painting
// leaves behind.
#include "tests/button/button_fixture.h"

#include "framework/c_dc.h"
#include "framework/c_gdi_object.h"

namespace {

// Five distinct colours, one per frame, so a single screen pixel identifies the frame. The tests
// below expect 0 at rest, 1 under the mouse, 2 pressed and 3 focused.
const std::vector<COLORREF> FRAMES = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200),
                                      RGB(200, 200, 40), RGB(40, 200, 200)};

}  // namespace

// Starts each test with a painted, unfocused button, the pointer elsewhere and the paint count at
// zero.
class ButtonUnderPointer : public ButtonWorld
{
protected:
    void SetUp() override
    {
        ButtonWorld::SetUp();
        AddButton(m_button);
        // 765 pixels over five colours makes frames of 153, the button's width. The button owns
        // the strip from here on.
        m_button.AttachStrip(MakeFrameStrip(765, 30, FRAMES));
        RepaintNow(m_button);
        PumpFor(50);
        // Paints caused by the setup must not count, so the reset comes after the pump has let
        // them finish.
        m_button.m_nPaints = 0;
    }
    // The frame the screen shows in the middle of the button, or -1.
    int FrameOnScreen()
    {
        const POINT pt = OnScreen(76, 15);
        const COLORREF cr = FwScreenPixel(pt.x, pt.y);
        for (size_t f = 0; f < FRAMES.size(); ++f)
            if (FRAMES[f] == cr)
                return static_cast<int>(f);
        return -1;
    }
    void PointAt(int x, int y)
    {
        const POINT pt = OnScreen(x, y);
        MovePointer(pt.x, pt.y);
    }
    // Inside the 400 x 200 parent but well outside the 153 x 30 button, so the button sees a real
    // leave.
    void PointAway() { MovePointer(ORIGIN_X + 300, ORIGIN_Y + 150); }

    ProbeButton m_button;
};

TEST_F(ButtonUnderPointer, HoverRepaintsOnceOnEnteringAndOnceOnLeaving)
{
    EXPECT_EQ(0, FrameOnScreen());
    PointAt(60, 15);
    ASSERT_TRUE(PumpUntil([&] { return m_button.m_nPaints > 0; }, 2000));
    // The wait above ends at the first paint; this extra time lets a surplus one show up before
    // the count is checked.
    PumpFor(100);
    EXPECT_EQ(1, m_button.m_nPaints);
    EXPECT_TRUE(m_button.Hover());
    EXPECT_TRUE(m_button.Tracking());
    EXPECT_EQ(1, FrameOnScreen());

    for (int i = 0; i < 20; ++i)
    {
        // x runs from 61 to 118 and y from 10 to 19, so each step stays inside the button.
        PointAt(61 + 3 * i, 10 + i % 10);
        PumpFor(5);
    }
    PumpFor(100);
    EXPECT_EQ(1, m_button.m_nPaints);  // moves inside cost no paint
    EXPECT_TRUE(m_button.Hover());

    PointAway();
    ASSERT_TRUE(PumpUntil([&] { return !m_button.Hover(); }, 3000));
    PumpFor(100);
    // One paint for entering plus one for leaving.
    EXPECT_EQ(2, m_button.m_nPaints);
    EXPECT_FALSE(m_button.Tracking());
    EXPECT_EQ(0, FrameOnScreen());
}

TEST_F(ButtonUnderPointer, PressShowsPressedFrameReleaseClicksAndFocusStaysAfterLeaving)
{
    PointAt(60, 15);
    ASSERT_TRUE(PumpUntil([&] { return FrameOnScreen() == 1; }, 2000));

    PressLeft();
    // Waits on the screen pixel rather than a flag, so the pressed frame must really have been
    // painted.
    ASSERT_TRUE(PumpUntil([&] { return FrameOnScreen() == 2; }, 2000));
    EXPECT_TRUE(m_button.Pressed());

    ReleaseLeft();
    ASSERT_TRUE(PumpUntil([&] { return m_parent.m_nClicks == 1; }, 2000));
    PumpFor(100);
    // The click also gave the button the focus, yet the hover frame wins while the pointer is over
    // it.
    EXPECT_EQ(1, FrameOnScreen());  // still under the mouse
    EXPECT_EQ(m_button.GetSafeHwnd(), ::GetFocus());

    PointAway();
    ASSERT_TRUE(PumpUntil([&] { return !m_button.Hover(); }, 3000));
    PumpFor(100);
    EXPECT_EQ(3, FrameOnScreen());  // focused, mouse gone
}

// Pressed, dragged off in two moves with the leave notification between
// them, released off it: the second move comes while the button holds the
// mouse, from outside it, where the system tracks nothing for it and sends
// no further leave. The hover must end all the same.
TEST_F(ButtonUnderPointer, DraggedOffInTwoMovesAndReleasedOutsideItLosesTheHoverFrame)
{
    const HWND hButton = m_button.GetSafeHwnd();
    int nOutside = 0;  // moves the button got from outside its client area
    const FwMessageFilter countOutside = [&](MSG& msg) {
        if (msg.hwnd == hButton && msg.message == WM_MOUSEMOVE) {
            const int x = static_cast<short>(LOWORD(msg.lParam));
            const int y = static_cast<short>(HIWORD(msg.lParam));
            if (x < 0 || y < 0 || x >= 153 || y >= 30)
                ++nOutside;
        }
        return false;
    };
    for (int nRound = 0; nRound < 3; ++nRound)
    {
        SCOPED_TRACE(nRound);
        nOutside = 0;
        PointAt(60 + 10 * nRound, 15);
        ASSERT_TRUE(PumpUntil([&] { return FrameOnScreen() == 1 && m_button.Tracking(); }, 3000));
        PressLeft();
        ASSERT_TRUE(PumpUntil([&] { return FrameOnScreen() == 2; }, 3000));
        ASSERT_EQ(hButton, ::GetCapture());

        PointAt(200, 15);
        ASSERT_TRUE(FwPumpUntil([&] { return nOutside >= 1 && !m_button.Hover(); }, 3000, countOutside))
            << "the first move off it ends the hover";
        PointAt(230, 40);
        ASSERT_TRUE(FwPumpUntil([&] { return nOutside >= 2; }, 3000, countOutside));
        ReleaseLeft();
        ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }, 3000));
        EXPECT_TRUE(PumpUntil([&] { return !m_button.Hover() && FrameOnScreen() == 3; }, 3000))
            << "pointer gone: the focused frame, not the hover frame " << FrameOnScreen();
        EXPECT_FALSE(m_button.Tracking());
        EXPECT_EQ(0, m_parent.m_nClicks) << "released off it: no click";
    }
    // And the button follows the pointer as before.
    PointAt(60, 15);
    EXPECT_TRUE(PumpUntil([&] { return FrameOnScreen() == 1; }, 3000));
    PointAway();
    EXPECT_TRUE(PumpUntil([&] { return !m_button.Hover() && FrameOnScreen() == 3; }, 3000));
}

TEST_F(ButtonUnderPointer, MouseLeaveReturnsZeroAndClearsBothFlagsEvenWhenClear)
{
    PointAt(60, 15);
    ASSERT_TRUE(PumpUntil([&] { return m_button.Tracking(); }, 2000));
    // Sent while the pointer is still there: the flags drop all the same.
    EXPECT_EQ(0, ::SendMessageA(m_button.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0));
    EXPECT_FALSE(m_button.Hover());
    EXPECT_FALSE(m_button.Tracking());
    // The second message finds both flags already clear and must still return zero.
    EXPECT_EQ(0, ::SendMessageA(m_button.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0));
    EXPECT_FALSE(m_button.Hover());
    EXPECT_FALSE(m_button.Tracking());
    PointAway();
    PumpFor(200);
}

TEST_F(ButtonUnderPointer, GivenCursorShowsOverTheButtonAndNullLeavesTheClassCursor)
{
    HCURSOR hArrow = ::LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR hCross = ::LoadCursorA(nullptr, IDC_CROSS);

    // No cursor: the button class's arrow.
    ::SetCursor(hCross);
    // The cross was set beforehand, so an arrow seen afterwards must come from the button's
    // handling of the pointer move.
    PointAt(60, 15);
    PumpFor(150);
    EXPECT_EQ(hArrow, ::GetCursor());
    PointAway();
    PumpFor(150);

    // A given cursor wins over the class cursor, whatever the hit-test code.
    HCURSOR hCursor = ::LoadCursorA(nullptr, IDC_HELP);
    m_button.SetButtonCursor(hCursor);
    PointAt(60, 15);
    PumpFor(150);
    EXPECT_EQ(hCursor, ::GetCursor());
    // WM_SETCURSOR is sent directly to try hit-test codes a pointer inside the button would not
    // produce. The arrow is put back before each one, so a cursor left from the previous round
    // cannot pass the check.
    for (UINT nHitTest : {HTCLIENT, HTNOWHERE, HTBORDER, HTCAPTION})
    {
        ::SetCursor(hArrow);
        EXPECT_EQ(TRUE, ::SendMessageA(m_button.GetSafeHwnd(), WM_SETCURSOR,
                                       reinterpret_cast<WPARAM>(m_button.GetSafeHwnd()),
                                       MAKELPARAM(nHitTest, WM_MOUSEMOVE)))
            << nHitTest;
        EXPECT_EQ(hCursor, ::GetCursor()) << nHitTest;
    }
    PointAway();
    PumpFor(100);
}

TEST_F(ButtonUnderPointer, ToolTipAppearsWithTheFirstPreTranslatedMessageAndNeverShows)
{
    // A resize before any pre-translated message makes no tooltip.
    m_button.MoveWindow(0, 0, 160, 30, TRUE);
    EXPECT_EQ(nullptr, m_button.ToolTipWindow());
    m_button.MoveWindow(0, 0, 153, 30, TRUE);

    // Messages for the button go through PreTranslateMessage as the dialog's
    // loop would hand them over, real pointer moves among them.
    int nOffered = 0;
    auto pump = [&](DWORD nMilliseconds) {
        FwPump(nMilliseconds, [&](MSG& msg) {
            if (msg.hwnd != m_button.GetSafeHwnd())
                return false;
            ++nOffered;
            return m_button.PreTranslateMessage(&msg) != FALSE;
        });
    };
    PointAt(40, 15);
    pump(100);
    ASSERT_GT(nOffered, 0);
    HWND hTip = m_button.ToolTipWindow();
    ASSERT_NE(nullptr, hTip);
    ASSERT_TRUE(::IsWindow(hTip));
    char szClass[64] = {};
    ::GetClassNameA(hTip, szClass, sizeof(szClass));
    EXPECT_STREQ(TOOLTIPS_CLASSA, szClass);
    EXPECT_EQ(0, ::SendMessageA(hTip, TTM_GETTOOLCOUNT, 0, 0));

    for (int i = 0; i < 10; ++i)
    {
        PointAt(40 + 5 * i, 10 + i);
        pump(60);
        EXPECT_FALSE(::IsWindowVisible(hTip)) << i;
    }
    pump(700);  // longer than any tip delay
    EXPECT_FALSE(::IsWindowVisible(hTip));
    EXPECT_EQ(hTip, m_button.ToolTipWindow());  // made once

    // Resizing with the tooltip there keeps it tool-less and hidden.
    m_button.MoveWindow(0, 0, 160, 30, TRUE);
    EXPECT_EQ(0, ::SendMessageA(hTip, TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_FALSE(::IsWindowVisible(hTip));
    PointAway();
    pump(100);
}

TEST_F(ButtonWorld, ToolTipTakesTheStyleSetBeforeItIsMade)
{
    ProbeButton button;
    AddButton(button);
    // The style has to be set before EnsureToolTip, which creates the window with it.
    button.SetToolTipStyle(TTS_ALWAYSTIP | TTS_NOPREFIX);
    button.EnsureToolTip();
    HWND hTip = button.ToolTipWindow();
    ASSERT_NE(nullptr, hTip);
    const DWORD dwStyle = static_cast<DWORD>(::GetWindowLongA(hTip, GWL_STYLE));
    // Masked, because the window carries other style bits as well.
    EXPECT_EQ(static_cast<DWORD>(TTS_ALWAYSTIP | TTS_NOPREFIX), dwStyle & (TTS_ALWAYSTIP | TTS_NOPREFIX));
    button.EnsureToolTip();
    // A second call keeps the existing window instead of making another.
    EXPECT_EQ(hTip, button.ToolTipWindow());
}

TEST_F(ButtonWorld, ThousandPaintsLeaveNoGdiObjectBehind)
{
    ProbeButton button;
    AddButton(button, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Skin");
    button.AttachStrip(MakeFrameStrip(765, 30, FRAMES));
    HIMAGELIST hList = ImageList_Create(8, 8, ILC_COLOR32, 1, 0);
    HBITMAP hImage = MakeStrip(8, 8, [](int, int) { return RGB(250, 250, 0); });
    // ImageList_Add copies the pixels, so the bitmap can be deleted right after.
    ImageList_Add(hList, hImage, nullptr);
    ::DeleteObject(hImage);
    button.SetImageList(hList);

    const UINT states[] = {0, ODS_FOCUS, ODS_SELECTED | ODS_FOCUS, ODS_DISABLED};
    Surface surface(153, 30);
    // Alternates between the window's own paint path and direct drawing into the surface, with
    // hover set on every third step, so both routes are covered by the count.
    auto paint = [&](int n) {
        for (int i = 0; i < n; ++i)
        {
            button.SetHover(i % 3 == 0);
            if (i % 2 == 0)
                RepaintNow(button);  // WM_PAINT, reflected WM_DRAWITEM
            else
                PaintInto(button, surface.Dc(), states[i % 4]);
        }
        // Temporary wrappers left by painting would otherwise be counted as live objects.
        AfxDeleteTempMaps();
    };
    // A warm-up round: whatever is created once on first use exists before the baseline is taken
    // and does not look like a leak.
    paint(20);
    const int nObjects = FwCountGdiObjects();
    const long nOwned = CGdiObject::GetLiveCount();
    const long nDCs = CDC::GetLiveCount();
    // Even one object lost per paint would raise the counts by 1000.
    paint(1000);
    EXPECT_EQ(nObjects, FwCountGdiObjects());
    EXPECT_EQ(nOwned, CGdiObject::GetLiveCount());
    EXPECT_EQ(nDCs, CDC::GetLiveCount());
    // 20 warm-up paints plus 1000, exactly one per step, which shows that neither route skipped or
    // doubled a paint.
    EXPECT_EQ(1020, button.m_nPaints);
}
