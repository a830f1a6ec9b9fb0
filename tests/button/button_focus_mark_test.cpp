// The focus mark of the image button: the system's focus rectangle over the
// face of a focused button once its window shows keyboard cues, and nowhere
// else. It runs 2 pixels inside the edges, around the caption, inverting
// what is under it; it changes neither the frame chosen nor the region.
// Faces are painted by DrawItem into a memory surface and read back.
#include "tests/button/button_fixture.h"

#include "framework/keyboard_cues.h"

namespace {

const COLORREF MAGENTA = RGB(255, 0, 255);
const std::vector<COLORREF> FRAMES = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200),
                                      RGB(200, 200, 40), RGB(40, 200, 200)};

// What the dialog's loop does when the user presses Tab in the button's window.
void PressTabIn(HWND hWnd)
{
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    AfxNoteKeyboardUse(&msg);
}

COLORREF Inverse(COLORREF cr)
{
    return RGB(255 - GetRValue(cr), 255 - GetGValue(cr), 255 - GetBValue(cr));
}

// The pixels of a 153 x 30 face that are not cr: on the ring 2 pixels inside
// its edges (each the inverse of cr, on each of the four sides), and elsewhere.
struct MarkSeen
{
    int nOnRing = 0;
    int nNotInverse = 0;
    int nSides = 0;
    int nElsewhere = 0;

    bool IsMark() const { return nOnRing > 150 && nNotInverse == 0 && nSides == 4 && nElsewhere == 0; }
    bool IsNone() const { return nOnRing == 0 && nElsewhere == 0; }
};

std::ostream& operator<<(std::ostream& os, const MarkSeen& m)
{
    return os << m.nOnRing << " on the ring (" << m.nNotInverse << " not inverted, " << m.nSides
              << " sides), " << m.nElsewhere << " elsewhere";
}

MarkSeen SeeMark(const Surface& surface, COLORREF cr)
{
    MarkSeen seen;
    bool bSide[4] = {};
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
        {
            const COLORREF px = surface.At(x, y);
            if (px == cr)
                continue;
            const bool bLeft = x == 2, bRight = x == 150, bTop = y == 2, bBottom = y == 27;
            const bool bRing = ((bLeft || bRight) && y >= 2 && y <= 27) || ((bTop || bBottom) && x >= 2 && x <= 150);
            if (!bRing)
            {
                ++seen.nElsewhere;
                continue;
            }
            ++seen.nOnRing;
            seen.nNotInverse += px != Inverse(cr);
            bSide[0] |= bLeft;
            bSide[1] |= bRight;
            bSide[2] |= bTop;
            bSide[3] |= bBottom;
        }
    for (bool b : bSide)
        seen.nSides += b;
    return seen;
}

}  // namespace

TEST_F(ButtonWorld, FocusedButtonShowsTheMarkOnceTheKeyboardCuesShowAndNotWhereWindowsHidesIt)
{
    struct Case
    {
        bool bAfterTab;
        BOOL bHover;
        UINT nState;
        int nFrame;
        bool bMark;
    };
    const UINT SEL = ODS_SELECTED, FOC = ODS_FOCUS, DEF = ODS_DEFAULT, HIDE = ODS_NOFOCUSRECT;
    const Case cases[] = {
        // A mouse user: the frames alone, focused or not.
        {false, FALSE, FOC, 3, false},
        {false, TRUE, FOC, 1, false},
        {false, TRUE, SEL | FOC, 2, false},
        // After Tab: the mark over whatever frame a focused button shows.
        {true, FALSE, FOC, 3, true},
        {true, FALSE, SEL | FOC, 3, true},  // Space held
        {true, TRUE, FOC, 1, true},
        {true, TRUE, SEL | FOC, 2, true},
        {true, FALSE, 0, 0, false},
        {true, FALSE, DEF, 3, false},  // the default button is not the focused one
        {true, FALSE, FOC | HIDE, 3, false},
        {true, TRUE, FOC | HIDE, 1, false},
    };
    ProbeButton button;
    AddButton(button);
    button.AttachStrip(MakeFrameStrip(765, 30, FRAMES));
    Surface surface(153, 30);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "after Tab " << c.bAfterTab << ", hover " << c.bHover << ", state 0x"
                                          << std::hex << c.nState);
        if (c.bAfterTab)
            PressTabIn(button.GetSafeHwnd());
        button.SetHover(c.bHover);
        surface.Fill(Surface::SENTINEL);
        PaintInto(button, surface.Dc(), c.nState);
        const MarkSeen seen = SeeMark(surface, FRAMES[c.nFrame]);
        if (c.bMark)
            EXPECT_TRUE(seen.IsMark()) << seen;
        else
            EXPECT_TRUE(seen.IsNone()) << seen;
    }
}

TEST_F(ButtonWorld, TheUsersSettingShowsTheMarkFromTheStart)
{
    ProbeButton button;
    AddButton(button);
    button.AttachStrip(MakeFrameStrip(765, 30, FRAMES));
    Surface surface(153, 30);
    PaintInto(button, surface.Dc(), ODS_FOCUS);
    ASSERT_TRUE(SeeMark(surface, FRAMES[3]).IsNone());
    {
        ScopedKeyboardCuesSetting always(TRUE);
        surface.Fill(Surface::SENTINEL);
        PaintInto(button, surface.Dc(), ODS_FOCUS);
        EXPECT_TRUE(SeeMark(surface, FRAMES[3]).IsMark()) << SeeMark(surface, FRAMES[3]);
        surface.Fill(Surface::SENTINEL);
        PaintInto(button, surface.Dc(), ODS_FOCUS | ODS_NOFOCUSRECT);
        EXPECT_TRUE(SeeMark(surface, FRAMES[3]).IsNone()) << "Windows hides the focus here";
    }
}

TEST_F(ButtonWorld, TheMarkLeavesTheRegionAndItsHolesAsTheFrameMakesThem)
{
    // Frame 3 has a magenta band across the mark's left side and top.
    ProbeButton button;
    AddButton(button);
    button.AttachStrip(MakeStrip(765, 30, [](int x, int y) {
        const int fx = x - 459;
        if (fx >= 0 && fx < 153 && (fx < 6 || y < 4))
            return MAGENTA;
        return RGB(30, 50, 140);
    }));
    CRgn rgnPlain, rgnMarked;
    rgnPlain.CreateRectRgn(0, 0, 0, 0);
    rgnMarked.CreateRectRgn(0, 0, 0, 0);
    Surface surface(153, 30);
    PaintInto(button, surface.Dc(), ODS_FOCUS);
    ASSERT_NE(ERROR, button.GetWindowRgn(rgnPlain));

    PressTabIn(button.GetSafeHwnd());
    surface.Fill(Surface::SENTINEL);
    PaintInto(button, surface.Dc(), ODS_FOCUS);
    ASSERT_NE(ERROR, button.GetWindowRgn(rgnMarked));
    EXPECT_TRUE(::EqualRgn(rgnPlain, rgnMarked));
    EXPECT_FALSE(::PtInRegion(rgnMarked, 2, 15)) << "the mark filled a hole";
    EXPECT_TRUE(::PtInRegion(rgnMarked, 150, 15));
    // The holes show nothing; the mark shows where the face is.
    int nHolePainted = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 153; ++x)
            if (x < 6 || y < 4)
                nHolePainted += surface.At(x, y) != Surface::SENTINEL;
    EXPECT_EQ(0, nHolePainted);
    int nMarkedOnTheRight = 0;
    for (int y = 4; y < 28; ++y)
        nMarkedOnTheRight += surface.At(150, y) == Inverse(RGB(30, 50, 140));
    EXPECT_GT(nMarkedOnTheRight, 8);
}

TEST_F(ButtonWorld, PaintsWithTheMarkLeaveNoGdiObjectBehind)
{
    ProbeButton button;
    AddButton(button);
    button.AttachStrip(MakeFrameStrip(765, 30, FRAMES));
    PressTabIn(button.GetSafeHwnd());
    Surface surface(153, 30);
    auto paint = [&](int n) {
        for (int i = 0; i < n; ++i)
            PaintInto(button, surface.Dc(), i % 2 ? ODS_FOCUS : ODS_FOCUS | ODS_SELECTED);
        AfxDeleteTempMaps();
    };
    paint(20);
    const int nObjects = FwCountGdiObjects();
    const long nDCs = CDC::GetLiveCount();
    paint(500);
    EXPECT_EQ(nObjects, FwCountGdiObjects());
    EXPECT_EQ(nDCs, CDC::GetLiveCount());
    EXPECT_TRUE(SeeMark(surface, FRAMES[3]).IsMark()) << "the paints drew the mark";
}
