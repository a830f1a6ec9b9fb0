// The launcher window as the user sees it: its place and size, the button
// column, the background image and the frames the buttons show as the
// pointer moves over them, presses and leaves.
#include "tests/e2e/e2e_launcher.h"
#include "tests/support/system_dpi.h"
#include "tests/support/test_bed.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace e2e {
namespace {

using LauncherWindow = MarkedLauncherTest;

TEST_F(LauncherWindow, IsCentredEightHundredBySixHundredWithTheButtonColumnAtItsLeftEdge)
{
    const Launcher& l = *m_launcher;
    ASSERT_EQ(FindTopWindow(0, kTitle), l.Window()) << "FindWindow by the GBK title";
    RECT rc = WindowRect(l.Window());
    EXPECT_EQ(rc.right - rc.left, 800);
    // Above 120 DPI the caption takes rows the image needs (the test below).
    if (testbed::DpiNow() <= 120) {
        EXPECT_EQ(rc.bottom - rc.top, 600);
    }
    RECT work = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR(rc.left - work.left, work.right - rc.right, 1);
    EXPECT_NEAR(rc.top - work.top, work.bottom - rc.bottom, 1);

    POINT origin = ClientOrigin(l.Window());
    for (int k = 0; k < kButtonCount; ++k) {
        SCOPED_TRACE(kFirstButton + k);
        HWND hButton = l.Item(kFirstButton + k);
        ASSERT_NE(hButton, nullptr);
        EXPECT_TRUE(::IsWindowVisible(hButton));
        RECT rcButton = WindowRect(hButton);
        EXPECT_EQ(rcButton.left - origin.x, 0);
        EXPECT_EQ(rcButton.top - origin.y, ButtonTop(k));
        EXPECT_EQ(rcButton.right - rcButton.left, kButtonWidth);
        EXPECT_EQ(rcButton.bottom - rcButton.top, kButtonHeight);
    }
    for (int nID : { IDOK, IDCANCEL, 1008 }) {
        SCOPED_TRACE(nID);
        ASSERT_NE(l.Item(nID), nullptr) << "the template control exists";
        EXPECT_FALSE(::IsWindowVisible(l.Item(nID)));
    }
}

// Whole on the screen at this machine's scale: the window inside the work
// area of its monitor, with every button inside its client area. XP, Vista and 7 hand the program the real DPI,
// whose larger caption and frame the window takes on around the same
// client area; 8.1 and later stretch the window as a whole, on a screen of
// the logical size the program sees. What this machine gave goes into the
// kit's report.
TEST_F(LauncherWindow, IsWholeOnTheScreenWithTheWholeArtworkAtThisMachinesScale)
{
    const Launcher& l = *m_launcher;
    const RECT rc = WindowRect(l.Window());
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(l.Window(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    RECT client = {};
    ::GetClientRect(l.Window(), &client);
    HDC hdc = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    ::ReleaseDC(nullptr, hdc);
    printf("[   SEEN   ] launcher window at %ld,%ld, %ldx%ld, client %ldx%ld (artwork %dx%d), in a work area "
           "%ld,%ld-%ld,%ld at %d DPI\n", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, client.right,
           client.bottom, m_art.Background().w, m_art.Background().h, work.left, work.top, work.right, work.bottom,
           dpi);
    EXPECT_GE(rc.left, work.left);
    EXPECT_GE(rc.top, work.top);
    EXPECT_LE(rc.right, work.right);
    EXPECT_LE(rc.bottom, work.bottom);
    // The window grows by the rows its client area lacks for the artwork;
    // its width stays 800, so how many of the artwork's columns show
    // depends on the frame (said above, not checked).
    EXPECT_GE(client.bottom, m_art.Background().h) << "the artwork is cut at the bottom";
    const POINT origin = ClientOrigin(l.Window());
    for (int k = 0; k < kButtonCount; ++k) {
        SCOPED_TRACE(kFirstButton + k);
        RECT button = WindowRect(l.Item(kFirstButton + k));
        EXPECT_GE(button.left, origin.x);
        EXPECT_LE(button.bottom, origin.y + client.bottom);
        EXPECT_LE(button.right, work.right);
        EXPECT_LE(button.bottom, work.bottom);
    }
}

TEST_F(LauncherWindow, ShowsTheBackgroundImageAndFrameZeroOfEveryButton)
{
    // The pictures the check relies on differ where it matters: hover and
    // pressed frames from the normal one, the normal one from the image
    // behind the button.
    for (int k = 0; k < kButtonCount; ++k) {
        const Image& strip = m_art.Strip(k);
        for (int f : { 1, 2 })
            ASSERT_NE(CountDifferences(strip, 0, 0, strip, kButtonWidth * f, 0, kButtonWidth, kButtonHeight), 0);
        ASSERT_NE(CountDifferences(strip, 0, 0, m_art.Background(), 0, ButtonTop(k), kButtonWidth,
                                   kButtonHeight), 0);
    }

    Image shot;
    int nFaceWrong = 0;
    WaitFor([&] {
        shot = m_launcher->CaptureClient();
        nFaceWrong = 0;
        for (int k = 0; k < kButtonCount; ++k)
            nFaceWrong += m_art.FaceDifferences(shot, k, 0) != 0;
        return nFaceWrong == 0;
    }, 3000);
    for (int k = 0; k < kButtonCount; ++k)
        EXPECT_EQ(m_art.FaceDifferences(shot, k, 0), 0)
            << "button " << kFirstButton + k << " shows frame " << m_art.ShownFrame(shot, k);

    // The background everywhere the image reaches, but in the button column.
    const Image& bg = m_art.Background();
    int w = std::min(shot.w, bg.w), h = std::min(shot.h, bg.h);
    ASSERT_GT(w, 700);
    ASSERT_GT(h, 500);
    POINT first = {};
    int nRight = CountDifferences(shot, kButtonWidth, 0, bg, kButtonWidth, 0, w - kButtonWidth, h,
                                  &first);
    EXPECT_EQ(nRight, 0) << "first wrong pixel at " << first.x << ", " << first.y;
    int nAbove = CountDifferences(shot, 0, 0, bg, 0, 0, kButtonWidth, ButtonTop(0), &first);
    EXPECT_EQ(nAbove, 0) << "first wrong pixel at " << first.x << ", " << first.y;
    int nBelow = CountDifferences(shot, 0, ButtonTop(8), bg, 0, ButtonTop(8), kButtonWidth,
                                  h - ButtonTop(8), &first);
    EXPECT_EQ(nBelow, 0) << "first wrong pixel at " << first.x << ", " << first.y;

    // The picture for the README: the whole window as the screen shows it.
    Image window = CaptureScreen(WindowRect(m_launcher->Window()));
    std::string bmp = testbed::ScratchDir() + "/launcher-screenshot.bmp";
    std::string png = testbed::ScratchDir() + "/launcher-screenshot.png";
    ASSERT_TRUE(SaveBmp(window, NativePath(bmp.c_str())));
    if (!testbed::HasLinuxSide())
        return;  // the picture stays a BMP: the PNG is the host's (ImageMagick)
    std::string done = RunUnix("/bin/sh",
                               "-c \"convert '" + bmp + "' '" + png + "' && echo ok > '" + png + ".done'\"",
                               png + ".done", 15000);
    ::DeleteFileA(NativePath((png + ".done").c_str()).c_str());
    EXPECT_EQ(done, "ok\n") << "converting the screenshot to PNG";
}

// Pointer over, press, drag away, release away, click, move on, leave.
struct WalkCase
{
    int k;          // the button walked over
    int neighbour;  // the button the pointer moves on to
};

class ButtonWalk : public LauncherWindow, public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(ButtonWalk, FramesFollowThePointerAndTheFocusAndOnlyAClickStartsTheTool)
{
    const int k = GetParam().k, n = GetParam().neighbour;
    const Launcher& l = *m_launcher;
    ASSERT_EQ(WaitForFrame(l, m_art, k, 0), 0) << "idle";

    MoveTo(l.ButtonCentre(k));
    EXPECT_EQ(WaitForFrame(l, m_art, k, 1), 1) << "pointer over it";
    Image shot = l.CaptureClient();
    for (int other = 0; other < kButtonCount; ++other) {
        if (other != k) {
            EXPECT_EQ(m_art.ShownFrame(shot, other), 0) << "button " << kFirstButton + other;
        }
    }

    ButtonDown();
    EXPECT_EQ(WaitForFrame(l, m_art, k, 2), 2) << "pressed";
    // Dragged off the button while held: no longer pressed, not hovered,
    // focused: frame 3, the picture of frame 0.
    POINT beside = l.ClientPoint(kButtonWidth + 100, ButtonTop(k) + 15);
    MoveTo(beside);
    EXPECT_EQ(WaitForFrame(l, m_art, k, 0), 0) << "dragged away";
    ButtonUp();
    // The button holds the mouse from the press until it has taken the release.
    EXPECT_TRUE(WaitFor([&] { return l.Capture() == nullptr; }, 3000)) << "the release did not arrive";
    EXPECT_EQ(m_art.ShownFrame(l.CaptureClient(), k), 0) << "released away";
    EXPECT_EQ(l.Focus(), l.Item(kFirstButton + k)) << "the press gave it the focus";

    // A second press at the first one's place within the double-click time
    // would be a double click, which an owner-drawn button reports instead of
    // pressing: this one lies beyond the double-click rectangle.
    POINT again = l.ButtonCentre(k);
    again.x += ::GetSystemMetrics(SM_CXDOUBLECLK) + 10;
    MoveTo(again);
    EXPECT_EQ(WaitForFrame(l, m_art, k, 1), 1) << "back over it";
    ButtonDown();
    EXPECT_EQ(WaitForFrame(l, m_art, k, 2), 2) << "pressed again";
    ButtonUp();
    EXPECT_EQ(WaitForFrame(l, m_art, k, 1), 1) << "released over it";
    std::vector<ToolRun> runs = WaitForToolRuns(m_tools[k], 1, 10000);
    EXPECT_EQ(runs.size(), 1u) << "the click, and only the click, started tool " << k + 1;

    MoveTo(l.ButtonCentre(n));
    EXPECT_EQ(WaitForFrame(l, m_art, n, 1), 1) << "the neighbour under the pointer";
    EXPECT_EQ(WaitForFrame(l, m_art, k, 0), 0) << "left for the neighbour";

    MoveTo(Elsewhere());
    EXPECT_EQ(WaitForFrame(l, m_art, n, 0), 0) << "the neighbour after the pointer left";
    EXPECT_EQ(m_art.ShownFrame(l.CaptureClient(), k), 0) << "focused, pointer gone: frame 3";
    EXPECT_EQ(l.Focus(), l.Item(kFirstButton + k));
    // Every press and release has been handled: the faces showed what came after.
    for (int other = 0; other < kButtonCount; ++other) {
        if (other == k) {
            EXPECT_EQ(StartsOf(m_tools[other], l.Pid()).size(), 1u) << "tool " << other + 1;
        } else {
            EXPECT_TRUE(NothingStarted({ m_tools[other] }, l.Pid())) << "tool " << other + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TopAndBottom, ButtonWalk,
                         ::testing::Values(WalkCase{ 0, 1 }, WalkCase{ 7, 6 }));

// Pressed, dragged off in two moves with the leave between them, released
// off it: the second move comes from outside while the button holds the
// mouse, where the system tracks nothing and sends no leave. Every button
// ends in its normal frame all the same, and follows the pointer after.
TEST_F(LauncherWindow, AButtonDraggedOffInTwoMovesAndReleasedAwayLosesItsHoverFrame)
{
    const Launcher& l = *m_launcher;
    for (int k = 0; k < kButtonCount; ++k) {
        SCOPED_TRACE(kFirstButton + k);
        MoveTo(l.ButtonCentre(k));
        ASSERT_EQ(WaitForFrame(l, m_art, k, 1), 1) << "pointer over it";
        ButtonDown();
        ASSERT_EQ(WaitForFrame(l, m_art, k, 2), 2) << "pressed";
        MoveTo(l.ClientPoint(kButtonWidth + 100, ButtonTop(k) + 15));
        ASSERT_EQ(WaitForFrame(l, m_art, k, 0), 0) << "dragged away";
        ::Sleep(300);  // the pace of a hand, after the leave
        MoveTo(l.ClientPoint(kButtonWidth + 160, ButtonTop(k) + 20));
        ButtonUp();
        // The release comes after the second move: once it is handled, so is the move.
        ASSERT_TRUE(WaitFor([&] { return l.Capture() == nullptr; }, 3000)) << "the release did not arrive";
        EXPECT_EQ(WaitForFrame(l, m_art, k, 0), 0) << "released away";
    }
    MoveTo(l.ButtonCentre(2));
    EXPECT_EQ(WaitForFrame(l, m_art, 2, 1), 1) << "back over a button";
    MoveTo(Elsewhere());
    EXPECT_EQ(WaitForFrame(l, m_art, 2, 0), 0) << "left again";
    for (int k = 0; k < kButtonCount; ++k)
        EXPECT_TRUE(NothingStarted({ m_tools[k] }, l.Pid())) << "tool " << k + 1;
}

// Random real input over the button column and the picture beside it:
// moves, presses, drags and pauses, the mouse button let go only beside the
// column, so that nothing is clicked. Once the pointer is away, every button
// shows its normal frame.
TEST_F(LauncherWindow, AfterAStormOfRandomInputEveryButtonShowsItsNormalFrameOnceThePointerIsAway)
{
    const Launcher& l = *m_launcher;
    const unsigned nSeed = 3303u;
    std::mt19937 random(nSeed);
    SCOPED_TRACE(testing::Message() << "seed " << nSeed);
    auto pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
    bool bDown = false;
    int nPresses = 0;
    for (int nEvent = 0; nEvent < 300; ++nEvent) {
        const int nWhat = pick(0, 99);
        if (nWhat < 8 && !bDown) {
            ButtonDown();
            bDown = true;
            ++nPresses;
        } else if (nWhat < 16 && bDown) {
            // Beside the column: a release there clicks nothing.
            MoveTo(l.ClientPoint(pick(kButtonWidth + 20, kButtonWidth + 200), pick(ButtonTop(0), ButtonTop(8))));
            ButtonUp();
            bDown = false;
        } else {
            MoveTo(l.ClientPoint(pick(0, kButtonWidth + 200), pick(ButtonTop(0) - 20, ButtonTop(8) + 20)));
        }
        ::Sleep(nWhat < 4 ? 300 : static_cast<DWORD>(pick(0, 25)));  // a hand's pace, now and then a pause
    }
    if (bDown) {
        MoveTo(l.ClientPoint(kButtonWidth + 100, ButtonTop(4)));
        ButtonUp();
    }
    ASSERT_GT(nPresses, 10);
    ASSERT_TRUE(WaitFor([&] { return l.Capture() == nullptr; }, 3000)) << "the last release did not arrive";
    MoveTo(Elsewhere());
    for (int k = 0; k < kButtonCount; ++k)
        EXPECT_EQ(WaitForFrame(l, m_art, k, 0), 0) << "button " << kFirstButton + k;
    for (int k = 0; k < kButtonCount; ++k)
        EXPECT_TRUE(NothingStarted({ m_tools[k] }, l.Pid())) << "tool " << k + 1;
    // The buttons still follow the pointer.
    MoveTo(l.ButtonCentre(5));
    EXPECT_EQ(WaitForFrame(l, m_art, 5, 1), 1);
    MoveTo(Elsewhere());
    EXPECT_EQ(WaitForFrame(l, m_art, 5, 0), 0);
}

// The region a face of frame f of strip gives: every pixel but the key
// colour's, in the button's coordinates.
HRGN FaceRegion(const Image& strip, int f)
{
    HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < kButtonHeight; ++y) {
        for (int x = 0; x < kButtonWidth;) {
            auto isKey = [&](int xAt) { return (strip.At(kButtonWidth * f + xAt, y) & 0xFFFFFF) == 0xFF00FF; };
            if (isKey(x)) {
                ++x;
                continue;
            }
            int xEnd = x;
            while (xEnd < kButtonWidth && !isKey(xEnd))
                ++xEnd;
            HRGN hRun = ::CreateRectRgn(x, y, xEnd, y + 1);
            ::CombineRgn(hRegion, hRegion, hRun, RGN_OR);
            ::DeleteObject(hRun);
            x = xEnd;
        }
    }
    return hRegion;
}

// At the real DPI that XP, and Vista and 7 at 120 DPI, hand the program,
// the caption grows and the artwork does not: the window stays 800 by 600
// where that shows the whole image and grows by just the rows it lacks where
// not, the buttons where they are at 96 DPI with their faces' regions, every pixel
// of the image on the screen, and the window within a 1024 by 768 screen.
TEST(LauncherWindowAtTheRealDpi, ShowsTheWholeImageWithTheButtonsWhereTheyAre)
{
    Artwork art;
    ASSERT_TRUE(art.Loaded());
    const Image& bg = art.Background();
    Stick stick;
    std::string tools[kButtonCount];
    ASSERT_TRUE(stick.PlaceMarkerOnEveryButton(tools));

    int nCaption96 = 0;
    for (DWORD nDpi : testbed::DpisToCheck({ 96u, 120u, 144u, 192u })) {
        SCOPED_TRACE(std::to_string(nDpi) + " DPI");
        testbed::DpiForNewPrograms dpi(nDpi);
        ASSERT_TRUE(dpi.Set());
        std::unique_ptr<Launcher> launcher;
        StartLauncher(stick, launcher);
        const Launcher& l = *launcher;

        const RECT rc = WindowRect(l.Window());
        const RECT rcClient = l.ClientScreenRect();
        const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
        const int cyClient = rcClient.bottom - rcClient.top;
        const int nCaption = rcClient.top - rc.top;
        if (nDpi == 96) {
            nCaption96 = nCaption;
        } else if (nCaption96 > 0) {
            EXPECT_GT(nCaption, nCaption96) << "the launcher did not run at the DPI asked for";
        }

        EXPECT_EQ(cx, 800);
        EXPECT_GE(cyClient, bg.h) << "rows of the image cut off";
        if (nDpi <= 120)
            EXPECT_EQ(cy, 600) << "the window grew where 600 rows show the whole image";
        else
            EXPECT_EQ(cyClient, bg.h) << "the window grew by more than the rows it lacked";
        EXPECT_LE(cx, 1024);
        EXPECT_LE(cy, 768);
        RECT work = {};
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        EXPECT_NEAR(rc.left - work.left, work.right - rc.right, 1);
        EXPECT_NEAR(rc.top - work.top, work.bottom - rc.bottom, 1);

        const POINT origin = ClientOrigin(l.Window());
        for (int k = 0; k < kButtonCount; ++k) {
            SCOPED_TRACE(kFirstButton + k);
            const RECT rcButton = l.ItemRect(kFirstButton + k);
            EXPECT_EQ(rcButton.left - origin.x, 0);
            EXPECT_EQ(rcButton.top - origin.y, ButtonTop(k));
            EXPECT_EQ(rcButton.right - rcButton.left, kButtonWidth);
            EXPECT_EQ(rcButton.bottom - rcButton.top, kButtonHeight);
            HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
            EXPECT_NE(::GetWindowRgn(l.Item(kFirstButton + k), hRegion), ERROR) << "the button has no region";
            HRGN hFace = FaceRegion(art.Strip(k), 0);
            EXPECT_TRUE(::EqualRgn(hRegion, hFace)) << "the button's region is not its face's";
            ::DeleteObject(hFace);
            ::DeleteObject(hRegion);
        }

        // Every row of the image, the buttons in their normal frame.
        Image shot;
        int nWrong = -1;
        POINT first = {};
        WaitFor([&] {
            shot = l.CaptureClient();
            if (shot.h < bg.h)
                return false;
            const int w = std::min(shot.w, bg.w);
            nWrong = CountDifferences(shot, kButtonWidth, 0, bg, kButtonWidth, 0, w - kButtonWidth, bg.h, &first) +
                     CountDifferences(shot, 0, 0, bg, 0, 0, kButtonWidth, ButtonTop(0), &first) +
                     CountDifferences(shot, 0, ButtonTop(8), bg, 0, ButtonTop(8), kButtonWidth,
                                      bg.h - ButtonTop(8), &first);
            for (int k = 0; k < kButtonCount; ++k)
                nWrong += art.FaceDifferences(shot, k, 0);
            return nWrong == 0;
        }, 3000);
        EXPECT_GE(shot.h, bg.h);
        EXPECT_EQ(nWrong, 0) << "a wrong pixel at " << first.x << ", " << first.y;
        launcher.reset();
    }
}

} // namespace
} // namespace e2e
