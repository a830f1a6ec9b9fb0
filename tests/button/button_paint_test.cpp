// Painting of the image button: which frame each state shows, how frames are
// cut from the strip and stretched, holes where the face is magenta, the icon
// and the caption. Faces are painted by DrawItem into a memory surface and
// read back pixel by pixel.
#include "tests/button/button_fixture.h"

#include "framework/c_dc.h"
#include "res/resource.h"

namespace {

// Marks holes rather than a colour to paint: the hole test expects strip pixels of this colour to
// be cut out of the button's window region.
const COLORREF MAGENTA = RGB(255, 0, 255);
// Expected along all four edges of the face when the button has no strip to draw from.
const COLORREF OUTLINE = RGB(0, 0, 255);
const COLORREF GREY_TEXT = RGB(100, 100, 100);

// Frame f of these strips is a solid colour of its own.
const std::vector<COLORREF> FIVE_FRAMES = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200),
                                           RGB(200, 200, 40), RGB(40, 200, 200)};
// Used for the check mode cases, where the strip is divided by seven instead of five. The colours
// must differ from one another, because FrameShown identifies a frame by its colour alone.
const std::vector<COLORREF> SEVEN_FRAMES = {RGB(210, 30, 30),  RGB(30, 210, 30), RGB(30, 30, 210),
                                            RGB(210, 210, 30), RGB(30, 210, 210), RGB(210, 30, 150),
                                            RGB(120, 120, 120)};

// Every pixel of the surface is cr.
::testing::AssertionResult AllPixels(const Surface& surface, COLORREF cr)
{
    // Counting first, rather than stopping at the first mismatch, lets the failure text say how
    // much of the surface was right. A nearly full count points to an edge fault, a count of 0 to
    // a wrong frame.
    const int nMatching = surface.Count(cr);
    if (nMatching == surface.Width() * surface.Height())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nMatching << " of " << surface.Width() * surface.Height() << " pixels are " << std::hex
           << cr << ", pixel (5, 5) is " << surface.At(5, 5);
}

// Returns the index of the frame whose colour fills the whole surface, or -1 when none does. A
// face that is only partly painted, or mixes two frames, therefore also gives -1 and can't pass
// for a frame.
int FrameShown(const Surface& surface, const std::vector<COLORREF>& frames)
{
    for (size_t f = 0; f < frames.size(); ++f)
        if (AllPixels(surface, frames[f]))
            return static_cast<int>(f);
    return -1;
}

}  // namespace

// Runs one button through a table of modes, flags and item states and finds out from the colour
// which frame DrawItem chose. Check mode frames are about 109 pixels wide and get stretched to the
// 153 pixel face, which does no harm here because each frame is one solid colour.
TEST_F(ButtonWorld, EachStateShowsItsFrame)
{
    struct Case
    {
        BOOL bCheckMode;
        BOOL bChecked;
        BOOL bHover;
        UINT nState;
        int nFrame;
    };
    const UINT SEL = ODS_SELECTED, FOC = ODS_FOCUS, DEF = ODS_DEFAULT, DIS = ODS_DISABLED;
    // In normal mode frame 3 serves focus, default and pressed without hover, while hover picks 1,
    // or 2 when pressed. In check mode the checked flag moves idle, hover and pressed from 0, 1, 2
    // to 3, 4, 5. Disabled gives 4 in both modes, whatever the other flags say.
    const Case cases[] = {
        // normal mode
        {FALSE, FALSE, FALSE, 0, 0},
        {FALSE, FALSE, FALSE, FOC, 3},
        {FALSE, FALSE, FALSE, DEF, 3},
        {FALSE, FALSE, FALSE, SEL | FOC, 3},  // space bar without the mouse over it
        {FALSE, FALSE, FALSE, SEL, 3},
        {FALSE, FALSE, TRUE, 0, 1},
        {FALSE, FALSE, TRUE, FOC, 1},  // hover wins over focus
        {FALSE, FALSE, TRUE, SEL | FOC, 2},
        {FALSE, FALSE, FALSE, DIS, 4},
        {FALSE, FALSE, TRUE, DIS | SEL | FOC, 4},
        // check mode, seven frames
        {TRUE, FALSE, FALSE, 0, 0},
        {TRUE, FALSE, FALSE, FOC, 0},  // focus plays no part
        {TRUE, FALSE, FALSE, SEL | FOC, 0},
        {TRUE, TRUE, FALSE, 0, 3},
        {TRUE, TRUE, FALSE, FOC, 3},
        {TRUE, FALSE, TRUE, 0, 1},
        {TRUE, FALSE, TRUE, SEL | FOC, 2},
        {TRUE, TRUE, TRUE, FOC, 4},  // the same frame as disabled
        {TRUE, TRUE, TRUE, SEL | FOC, 5},
        {TRUE, TRUE, TRUE, DIS | SEL, 4},
        {TRUE, FALSE, FALSE, DIS, 4},
    };
    ProbeButton button;
    AddButton(button);
    Surface surface(153, 30);
    for (const Case& c : cases)
    {
        const std::vector<COLORREF>& frames = c.bCheckMode ? SEVEN_FRAMES : FIVE_FRAMES;
        // The button is shared by all rows, so strip, mode, checked and hover are all set again
        // each time. Leaving one out would let a row inherit the state of the row before it.
        button.AttachStrip(MakeFrameStrip(765, 30, frames));
        button.SetCheckMode(c.bCheckMode);
        button.SetChecked(c.bChecked);
        button.SetHover(c.bHover);
        // Wipes the last row's pixels. Neighbouring rows often expect the same frame, so without
        // this a paint that drew nothing could pass on the old picture.
        surface.Fill(Surface::SENTINEL);
        PaintInto(button, surface.Dc(), c.nState);
        EXPECT_EQ(c.nFrame, FrameShown(surface, frames))
            << "check mode " << c.bCheckMode << ", checked " << c.bChecked << ", hover " << c.bHover
            << ", state 0x" << std::hex << c.nState;
    }
}

// Draws position-coded frames straight through DrawFrame, without a window, and checks that each
// pixel comes from the expected strip column. This finds a cut that is off by a single column,
// which solid colours might hide.
TEST_F(ButtonWorld, FramesAreCutAtTheirEdgesInBothModes)
{
    struct Case
    {
        BOOL bCheckMode;
        std::vector<int> edges;
    };
    // Each edge is 765 * f / count, rounded down. With seven frames edge 4 is 3060 / 7 = 437 and
    // edge 3 is 2295 / 7 = 327, so frame 3 is 110 columns wide while frame 0 has 109. A fixed
    // width of 109 would drift and lose the last two columns.
    const Case cases[] = {
        {FALSE, {0, 153, 306, 459, 612, 765}},
        {TRUE, {0, 109, 218, 327, 437, 546, 655, 765}},
    };
    ProbeButton button;
    button.AttachStrip(MakeStrip(765, 30, PositionColour));
    for (const Case& c : cases)
    {
        button.SetCheckMode(c.bCheckMode);
        // Each frame needs a left and a right edge, so the loop stops one short of the list: six
        // edges make five frames.
        for (size_t f = 0; f + 1 < c.edges.size(); ++f)
        {
            // A face exactly as wide as the frame shows it unscaled.
            const int nWidth = c.edges[f + 1] - c.edges[f];
            Surface surface(nWidth, 30);
            RECT rc = {0, 0, nWidth, 30};
            ASSERT_TRUE(button.CallDrawFrame(CDC::FromHandle(surface.Dc()), rc, static_cast<int>(f)));
            int nWrong = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < nWidth; ++x)
                    if (PositionOf(surface.At(x, y)).x != c.edges[f] + x || PositionOf(surface.At(x, y)).y != y)
                        ++nWrong;
            EXPECT_EQ(0, nWrong) << "frame " << f << " of " << c.edges.size() - 1 << ": first column from strip x "
                                 << PositionOf(surface.At(0, 0)).x << ", last from "
                                 << PositionOf(surface.At(nWidth - 1, 0)).x;
        }
    }
}

// Does the frame check with the real bitmap resource instead of a made-up strip, comparing every
// face pixel with the strip's own pixels.
TEST_F(ButtonWorld, LauncherStripShowsEachFrameUnscaled)
{
    ProbeButton button;
    AddButton(button);
    ASSERT_TRUE(button.LoadStrip(IDB_TOOL1));
    int cx = 0, cy = 0;
    const std::vector<COLORREF> strip = ReadBitmap(button.StripHandle(), &cx, &cy);
    // The comparison below indexes the pixels with a fixed row length of 765 and 30 rows, so a
    // strip of another size has to stop the test here.
    ASSERT_EQ(765, cx);
    ASSERT_EQ(30, cy);

    struct Case
    {
        BOOL bHover;
        UINT nState;
        int nFrame;
    };
    const Case cases[] = {{FALSE, 0, 0}, {TRUE, 0, 1}, {TRUE, ODS_SELECTED | ODS_FOCUS, 2},
                          {FALSE, ODS_FOCUS, 3}, {FALSE, ODS_DISABLED, 4}};
    Surface surface(153, 30);
    for (const Case& c : cases)
    {
        button.SetHover(c.bHover);
        PaintInto(button, surface.Dc(), c.nState);
        int nWrong = 0;
        // The strip is stored row by row, and frame n starts at column 153 * n. Face pixel (0, 1)
        // of frame 2 is thus compared with index 1 * 765 + 306 = 1071.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 153; ++x)
                if (surface.At(x, y) != strip[y * 765 + 153 * c.nFrame + x])
                    ++nWrong;
        EXPECT_EQ(0, nWrong) << "frame " << c.nFrame;
    }
}

// The face is exactly twice the frame in both directions, so each strip pixel should become a 2 x
// 2 block and the source of every face pixel can be worked out by halving.
TEST_F(ButtonWorld, LargerButtonShowsItsFrameStretched)
{
    ProbeButton button;
    AddButton(button);
    button.AttachStrip(MakeStrip(765, 30, PositionColour));
    button.MoveWindow(0, 0, 306, 60, TRUE);
    Surface surface(306, 60);
    button.SetHover(TRUE);
    PaintInto(button, surface.Dc(), 0);  // frame 1: strip columns 153 to 305
    int nWrong = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 306; ++x)
        {
            const POINT from = PositionOf(surface.At(x, y));
            // Integer division gives the source: face pixel (305, 59) comes from column 153 + 152
            // = 305 and row 29, the last pixel of frame 1. A column of 306 would already belong to
            // frame 2.
            if (from.x != 153 + x / 2 || from.y != y / 2)
                ++nWrong;
        }
    EXPECT_EQ(0, nWrong) << "(0, 0) from " << PositionOf(surface.At(0, 0)).x << ", (305, 59) from "
                         << PositionOf(surface.At(305, 59)).x << "," << PositionOf(surface.At(305, 59)).y;
}

// Checks nine-part drawing: corners are copied unscaled, edges stretch along one axis and the
// centre along both. Both axes follow the same rule, so one helper, called once per axis, covers
// all nine parts.
TEST_F(ButtonWorld, MarginsKeepCornersAndStretchEdgesAndCentre)
{
    // Frames of 20 x 10; the face is 60 x 30, margins top 3, left 4, right 5, bottom 2.
    ProbeButton button;
    AddButton(button);
    button.AttachStrip(MakeStrip(100, 10, PositionColour));
    // The arguments run top, left, right, bottom. The strip is attached first because margins are
    // checked against the frame size: here 4 + 5 fits into 20 columns and 3 + 2 into 10 rows.
    ASSERT_TRUE(button.SetMargins(3, 4, 5, 2));
    button.MoveWindow(0, 0, 60, 30, TRUE);
    Surface surface(60, 30);
    PaintInto(button, surface.Dc(), 0);  // frame 0: strip columns 0 to 19

    const int T = 3, L = 4, R = 5, B = 2, W = 60, H = 30, sW = 20, sH = 10;
    // Where each face pixel may come from in the frame, per axis: a margin
    // maps one to one, the middle stretches into the middle.
    auto expectedRange = [](int d, int nMargin1, int nMargin2, int nFace, int nFrame, int* pLo, int* pHi) {
        if (d < nMargin1)
            *pLo = *pHi = d;
        else if (d >= nFace - nMargin2)
            *pLo = *pHi = nFrame - (nFace - d);
        else
        {
            *pLo = nMargin1;
            *pHi = nFrame - nMargin2 - 1;
        }
    };
    int nWrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            int xLo, xHi, yLo, yHi;
            expectedRange(x, L, R, W, sW, &xLo, &xHi);
            expectedRange(y, T, B, H, sH, &yLo, &yHi);
            const POINT from = PositionOf(surface.At(x, y));
            if (from.x < xLo || from.x > xHi || from.y < yLo || from.y > yHi)
            {
                // All wrong pixels are counted, but only the first five are reported one by one,
                // so that a broken layout doesn't bury the log under 1800 messages.
                if (++nWrong <= 5)
                    ADD_FAILURE() << "face (" << x << ", " << y << ") from strip (" << from.x << ", " << from.y << ")";
            }
        }
    EXPECT_EQ(0, nWrong);
    // The stretched middle reaches both ends of the frame's middle.
    EXPECT_EQ(L, PositionOf(surface.At(L, 15)).x);
    // The ranges above would also accept a middle filled from one single column. Face column 54
    // must come from frame column 14, so the stretch has to span the whole middle. Row 15 lies
    // clear of the top and bottom margins.
    EXPECT_EQ(sW - R - 1, PositionOf(surface.At(W - R - 1, 15)).x);
}

// Covers painting after a failed load, when the button has no bitmap at all. The outline must be
// there on the outermost row and column of each side, so columns 0 and 152 and rows 0 and 29 are
// checked along their full length.
TEST_F(ButtonWorld, MissingStripLeavesOnlyTheBlueOutline)
{
    ProbeButton button;
    AddButton(button);
    EXPECT_FALSE(button.LoadStrip(9999));
    Surface surface(153, 30);
    PaintInto(button, surface.Dc(), 0);
    for (int x = 0; x < 153; ++x)
    {
        EXPECT_EQ(OUTLINE, surface.At(x, 0)) << x;
        EXPECT_EQ(OUTLINE, surface.At(x, 29)) << x;
    }
    for (int y = 0; y < 30; ++y)
    {
        EXPECT_EQ(OUTLINE, surface.At(0, y)) << y;
        EXPECT_EQ(OUTLINE, surface.At(152, y)) << y;
    }
    // The face's inside is not the outline.
    EXPECT_NE(OUTLINE, surface.At(76, 15));
}

// Follows a hole through all its effects: the window region, the clipped copy to the surface, the
// picture on the screen and the routing of real mouse clicks. The paint has to come first, since
// the region is read back after it.
TEST_F(ButtonWorld, MagentaPixelsBecomeHolesThatTheParentShowsThroughAndGetsClicksIn)
{
    ProbeButton button;
    AddButton(button);
    // Frame 0 is solid but for a magenta block at x 20..39.
    button.AttachStrip(MakeStrip(765, 30, [](int x, int) {
        return (x >= 20 && x < 40) ? MAGENTA : (x < 153 ? FIVE_FRAMES[0] : FIVE_FRAMES[1]);
    }));

    Surface surface(153, 30);
    PaintInto(button, surface.Dc(), 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one. It returns
    // ERROR for a window without a region, so the assertion also proves that painting has set one.
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(button.GetSafeHwnd(), hRgn));
    struct Probe
    {
        int x, y;
        bool bInside;
    };
    // The points sit on both sides of each border. Columns 19 and 40 belong to the face, 20 and 39
    // to the hole, and 153 is just past the right edge, so a region that is off by one column
    // fails.
    const Probe probes[] = {{0, 0, true}, {19, 15, true}, {20, 15, false}, {39, 29, false},
                            {40, 0, true}, {152, 29, true}, {153, 15, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(p.bInside, ::PtInRegion(hRgn, p.x, p.y) != FALSE) << p.x << "," << p.y;
    ::DeleteObject(hRgn);
    // The copy to the surface was clipped to the region: the hole keeps what was there.
    EXPECT_EQ(Surface::SENTINEL, surface.At(30, 15));
    EXPECT_EQ(FIVE_FRAMES[0], surface.At(10, 15));

    // On the screen: the parent's background in the hole, the face around it.
    ::RedrawWindow(m_parent.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Gives the windows time to handle messages after the forced redraw, before pixels are read
    // from the screen.
    PumpFor(50);
    EXPECT_EQ(TestParent::BACKGROUND, FwScreenPixel(OnScreen(30, 15).x, OnScreen(30, 15).y));
    EXPECT_EQ(FIVE_FRAMES[0], FwScreenPixel(OnScreen(10, 15).x, OnScreen(10, 15).y));

    // A real click in the hole reaches the parent, not the button.
    const POINT hole = OnScreen(30, 15);
    MovePointer(hole.x, hole.y);
    PumpFor(30);
    PressLeft();
    ReleaseLeft();
    // Waiting ends as soon as the parent has seen the press, or when the limit runs out. The
    // result is not tested here, because the count check that follows fails anyway if no press
    // came.
    PumpUntil([&] { return m_parent.m_nButtonDowns > 0; }, 1000);
    EXPECT_EQ(1, m_parent.m_nButtonDowns);
    EXPECT_EQ(30, m_parent.m_ptLastDown.x);
    EXPECT_EQ(15, m_parent.m_ptLastDown.y);
    // Has to be checked before the click on the face, which raises this count to 1.
    EXPECT_EQ(0, m_parent.m_nClicks);

    // A click on the face is the button's.
    const POINT face = OnScreen(100, 15);
    MovePointer(face.x, face.y);
    PumpFor(30);
    PressLeft();
    ReleaseLeft();
    PumpUntil([&] { return m_parent.m_nClicks > 0; }, 1000);
    EXPECT_EQ(1, m_parent.m_nClicks);
    // Still the single press from the hole: the press on the face went to the button, and the
    // parent learned of it only as a click.
    EXPECT_EQ(1, m_parent.m_nButtonDowns);
}

// Finds the icon by the bounding box of its colour, which no frame of the strip uses. Unlike the
// caption, the icon stays put for a press without hover; it moves by one pixel each way only when
// frame 2 is shown.
TEST_F(ButtonWorld, IconSitsAtTheMarginOrCentreAndMovesOnlyWhenPressedUnderTheMouse)
{
    const COLORREF ICON = RGB(250, 250, 0);
    struct Case
    {
        BOOL bShowText;
        int nLeftMargin;
        BOOL bHover;
        UINT nState;
        POINT topLeft;
    };
    const Case cases[] = {
        {FALSE, 0, FALSE, 0, {72, 11}},                          // centred: (153 - 8) / 2, (30 - 8) / 2
        {FALSE, 0, TRUE, ODS_SELECTED | ODS_FOCUS, {73, 12}},    // frame 2
        {FALSE, 0, FALSE, ODS_SELECTED | ODS_FOCUS, {72, 11}},   // frame 3: stays
        {TRUE, 6, FALSE, 0, {6, 11}},                            // with a caption: at the left margin
        {TRUE, 6, TRUE, ODS_SELECTED, {7, 12}},
    };
    for (const Case& c : cases)
    {
        // Whether text is drawn is fixed by the constructor, so every case needs a button of its
        // own, and its window is destroyed before the next one is added.
        ProbeButton button(c.bShowText);
        AddButton(button);
        button.AttachStrip(MakeFrameStrip(765, 30, FIVE_FRAMES));
        HIMAGELIST hList = ImageList_Create(8, 8, ILC_COLOR32, 1, 0);
        HBITMAP hImage = MakeStrip(8, 8, [&](int, int) { return ICON; });
        // ImageList_Add returns the index of the new image, 0 for the first and -1 on failure. It
        // copies the pixels, which is why the bitmap can be deleted right after.
        ASSERT_EQ(0, ImageList_Add(hList, hImage, nullptr));
        ::DeleteObject(hImage);
        ASSERT_TRUE(button.SetImageList(hList));
        ASSERT_TRUE(button.SetMargins(0, c.nLeftMargin, 0, 0));
        button.SetHover(c.bHover);
        Surface surface(153, 30);
        PaintInto(button, surface.Dc(), c.nState);
        const RECT rc = surface.Bounds(ICON);
        EXPECT_EQ(c.topLeft.x, rc.left) << "case at " << c.topLeft.x << "," << c.topLeft.y;
        EXPECT_EQ(c.topLeft.y, rc.top);
        // All 8 x 8 pixels must be there. The bounding box alone would not notice an icon with
        // gaps.
        EXPECT_EQ(64, surface.Count(ICON));
        ::DestroyWindow(button.GetSafeHwnd());
    }
}

// Takes one button through four changes of its image list: given, given again, replaced by an
// empty one, and removed. Text drawing is off, so that face and icon are the only things painted.
TEST_F(ButtonWorld, ImageListCanBeGivenAgainAndTakenAway)
{
    const COLORREF ICON = RGB(250, 250, 0);
    ProbeButton button(FALSE);
    AddButton(button);
    button.AttachStrip(MakeFrameStrip(765, 30, FIVE_FRAMES));
    HIMAGELIST hList = ImageList_Create(8, 8, ILC_COLOR32, 1, 0);
    HBITMAP hImage = MakeStrip(8, 8, [&](int, int) { return ICON; });
    ASSERT_EQ(0, ImageList_Add(hList, hImage, nullptr));
    ::DeleteObject(hImage);
    Surface surface(153, 30);

    // The same list given twice stays the button's, alive.
    ASSERT_TRUE(button.SetImageList(hList));
    // Setting a list that is already held must not destroy it as the old one. The count of 1 and
    // the second look at the painted icon show that the handle still works.
    ASSERT_TRUE(button.SetImageList(hList));
    EXPECT_EQ(1, ImageList_GetImageCount(hList));
    PaintInto(button, surface.Dc(), 0);
    EXPECT_EQ(64, surface.Count(ICON));

    // An empty list draws no icon.
    HIMAGELIST hEmpty = ImageList_Create(8, 8, ILC_COLOR32, 1, 0);
    ASSERT_TRUE(button.SetImageList(hEmpty));
    PaintInto(button, surface.Dc(), 0);
    // The surface still holds the icon from the last paint, so this also shows that the face is
    // drawn over it again.
    EXPECT_EQ(0, surface.Count(ICON));
    EXPECT_TRUE(AllPixels(surface, FIVE_FRAMES[0]));

    ASSERT_TRUE(button.SetImageList(nullptr));
    PaintInto(button, surface.Dc(), 0);
    EXPECT_TRUE(AllPixels(surface, FIVE_FRAMES[0]));
}

// ---- caption ---------------------------------------------------------------

namespace {

// One colour for all five frames makes a change of frame invisible, so in the caption tests
// whatever differs from this colour comes from the text.
const COLORREF FACE = RGB(230, 230, 230);

}  // namespace

TEST_F(ButtonWorld, CaptionIsInTheTextColourOrGreyWhenDisabled)
{
    ProbeButton button;
    AddButton(button, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Skin");
    button.AttachStrip(MakeFrameStrip(765, 30, {FACE, FACE, FACE, FACE, FACE}));
    const COLORREF TEXT = button.TextColor();
    // The text colour of a new button is the system's. If that happened to be the same grey, the
    // counts below could not tell an enabled caption from a disabled one.
    ASSERT_NE(GREY_TEXT, TEXT);
    Surface surface(153, 30);

    PaintInto(button, surface.Dc(), 0);
    // Asks for a fair number of pixels in the exact colour and not for a fixed count, because the
    // shape of the glyphs depends on the font.
    EXPECT_GT(surface.Count(TEXT), 20);
    EXPECT_EQ(0, surface.Count(GREY_TEXT));

    surface.Fill(Surface::SENTINEL);
    PaintInto(button, surface.Dc(), ODS_DISABLED);
    EXPECT_GT(surface.Count(GREY_TEXT), 20);
    EXPECT_EQ(0, surface.Count(TEXT));

    // A button without text drawing shows the bare face.
    ProbeButton plain(FALSE);
    // The first window is removed before the second button is added, so that only one of them
    // exists at a time.
    HWND hOld = button.GetSafeHwnd();
    ::DestroyWindow(hOld);
    AddButton(plain, WS_CHILD | WS_VISIBLE, "Skin");
    plain.AttachStrip(MakeFrameStrip(765, 30, {FACE, FACE, FACE, FACE, FACE}));
    PaintInto(plain, surface.Dc(), 0);
    EXPECT_TRUE(AllPixels(surface, FACE));
}

// Takes the caption's pixels in the unpressed state and expects the very same set, shifted by (1,
// 1), when pressed. Both ways of pressing must move it, although they show different frames.
TEST_F(ButtonWorld, PressedCaptionMovesOnePixelRightAndDown)
{
    ProbeButton button;
    AddButton(button, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "Skin");
    button.AttachStrip(MakeFrameStrip(765, 30, {FACE, FACE, FACE, FACE, FACE}));
    const COLORREF TEXT = button.TextColor();
    Surface surface(153, 30);
    PaintInto(button, surface.Dc(), ODS_FOCUS);
    std::vector<POINT> up = surface.Find(TEXT);
    ASSERT_FALSE(up.empty());

    for (BOOL bHover : {FALSE, TRUE})  // keyboard press (frame 3) and mouse press (frame 2)
    {
        button.SetHover(bHover);
        surface.Fill(Surface::SENTINEL);
        PaintInto(button, surface.Dc(), ODS_SELECTED | ODS_FOCUS);
        std::vector<POINT> down = surface.Find(TEXT);
        // Equal sizes are also needed for the comparison below: std::equal gets no end for its
        // second range and would read past it if fewer pixels were found.
        ASSERT_EQ(up.size(), down.size()) << "hover " << bHover;
        std::vector<POINT> shifted;
        for (POINT pt : up)
            shifted.push_back({pt.x + 1, pt.y + 1});
        // Puts both lists in the same order, by row and then by column, so that they can be
        // compared item by item whatever order Find returns.
        auto less = [](POINT a, POINT b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
        std::sort(shifted.begin(), shifted.end(), less);
        std::sort(down.begin(), down.end(), less);
        bool bSame = std::equal(shifted.begin(), shifted.end(), down.begin(),
                                [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; });
        EXPECT_TRUE(bSame) << "hover " << bHover;
    }
}

// Measures the text, works out by hand the cell it should occupy for each placement, and checks
// that the painted ink lies within it. Ink is used because glyphs rarely fill their cell, so the
// exact cell can't be read back from the surface.
TEST_F(ButtonWorld, CaptionGoesWhereItsPlacementAndAlignmentSay)
{
    const char* TEXT = "Hi";
    HDC hScreen = ::GetDC(nullptr);
    // The size must be taken with the font the cells are meant for, since a fresh screen DC has
    // another one selected. The old font goes back in before the DC is released.
    HGDIOBJ hOld = ::SelectObject(hScreen, m_hFont);
    SIZE size = {};
    ::GetTextExtentPoint32A(hScreen, TEXT, 2, &size);
    ::SelectObject(hScreen, hOld);
    ::ReleaseDC(nullptr, hScreen);
    const int cx = size.cx, cy = size.cy;

    // The cell the text should be drawn in, worked out from the button's size
    // and margins; the ink must lie inside it.
    struct Case
    {
        const char* name;
        int nPos, nHAlign, nVAlign;
        int nTop, nLeft, nRight, nBottom;
        int nWidth, nHeight;
        RECT cell;  // with the content rectangle (l, t, r, b)
        bool bVisible;
        // The default lets the rows without an icon leave this field out.
        int nIconWidth = 0;  // an icon of this width, none for 0
    };
    // The area left for content: the face less its margins and a further 2 pixels on each side.
    auto content = [](int w, int h, int t, int l, int r, int b) {
        return RECT{l + 2, t + 2, w - r - 2, h - b - 2};
    };
    std::vector<Case> cases;
    {
        RECT c = content(153, 30, 0, 0, 0, 0);  // (2, 2, 151, 28)
        // Centring splits the spare room in half. For a text 13 pixels wide, midX would be 2 +
        // (149 - 13) / 2 = 70.
        const int midX = c.left + (c.right - c.left - cx) / 2, midY = c.top + (c.bottom - c.top - cy) / 2;
        cases.push_back({"centred", 0, 0, 0, 0, 0, 0, 0, 153, 30, {midX, midY, midX + cx, midY + cy}, true});
        cases.push_back({"left top", 0, 1, 1, 0, 0, 0, 0, 153, 30, {c.left, c.top, c.left + cx, c.top + cy}, true});
        cases.push_back({"right bottom", 0, 2, 2, 0, 0, 0, 0, 153, 30,
                         {c.right - cx, c.bottom - cy, c.right, c.bottom}, true});
        // An icon holds the left of the button: the text centres in what is left.
        const int midXIcon = c.left + 20 + (c.right - c.left - 20 - cx) / 2;
        cases.push_back({"centred beside an icon", 0, 0, 0, 0, 0, 0, 0, 153, 30,
                         {midXIcon, midY, midXIcon + cx, midY + cy}, true, 20});
        // Text below the content starts at the edge of the bottom margin. Without a margin that is
        // row 30, just outside the face, so nothing may be visible; the next row is the same case
        // for the right side, at column 153.
        cases.push_back({"below, no margin", 1, 0, 0, 0, 0, 0, 0, 153, 30, {0, 0, 0, 0}, false});
        cases.push_back({"right of, no margin", 2, 0, 0, 0, 0, 0, 0, 153, 30, {0, 0, 0, 0}, false});
    }
    {
        RECT c = content(153, 60, 0, 0, 0, 26);  // (2, 2, 151, 32)
        const int midX = c.left + (c.right - c.left - cx) / 2;
        // The content ends at 60 - 26 - 2 = 32, and the text starts 2 further down at 34, the
        // first row of the bottom margin.
        cases.push_back({"below", 1, 0, 0, 0, 0, 0, 26, 153, 60, {midX, c.bottom + 2, midX + cx, c.bottom + 2 + cy}, true});
    }
    {
        RECT c = content(153, 30, 0, 0, 70, 0);  // (2, 2, 81, 28)
        const int midY = c.top + (c.bottom - c.top - cy) / 2;
        // Position 7 is expected to place the text to the right as well, so that placement isn't
        // tied to the value 2. The text starts at 81 + 2 = 83, the first column of the right
        // margin of 70.
        cases.push_back({"right of", 7, 0, 0, 0, 0, 70, 0, 153, 30, {c.right + 2, midY, c.right + 2 + cx, midY + cy}, true});
    }
    for (const Case& c : cases)
    {
        ProbeButton button;
        AddButton(button, WS_CHILD | WS_VISIBLE, TEXT);
        button.AttachStrip(MakeFrameStrip(765, 30, {FACE, FACE, FACE, FACE, FACE}));
        // Size, placement and margins are all settled before the paint, since the cell depends on
        // each of them.
        button.MoveWindow(0, 0, c.nWidth, c.nHeight, TRUE);
        button.SetTextPlacement(c.nPos, c.nHAlign, c.nVAlign);
        ASSERT_TRUE(button.SetMargins(c.nTop, c.nLeft, c.nRight, c.nBottom));
        if (c.nIconWidth > 0)
        {
            HIMAGELIST hList = ImageList_Create(c.nIconWidth, 8, ILC_COLOR32, 1, 0);
            HBITMAP hImage = MakeStrip(c.nIconWidth, 8, [](int, int) { return RGB(250, 250, 0); });
            ASSERT_EQ(0, ImageList_Add(hList, hImage, nullptr));
            ::DeleteObject(hImage);
            button.SetImageList(hList);
        }
        Surface surface(c.nWidth, c.nHeight);
        PaintInto(button, surface.Dc(), 0);
        const RECT ink = surface.Bounds(button.TextColor());
        if (!c.bVisible)
        {
            EXPECT_TRUE(::IsRectEmpty(&ink)) << c.name;
        }
        else
        {
            ASSERT_FALSE(::IsRectEmpty(&ink)) << c.name;
            // DrawText may round a centred cell by one pixel.
            RECT cell = c.cell;
            ::InflateRect(&cell, 1, 1);
            // The ink lies inside the cell exactly when cutting it with the cell leaves it
            // unchanged.
            RECT both;
            ::IntersectRect(&both, &ink, &cell);
            EXPECT_TRUE(::EqualRect(&both, &ink))
                << c.name << ": ink (" << ink.left << "," << ink.top << ")-(" << ink.right << "," << ink.bottom
                << ") outside (" << cell.left << "," << cell.top << ")-(" << cell.right << "," << cell.bottom << ")";
            // Glyphs of this size fill most of their cell's height.
            EXPECT_GE(ink.bottom - ink.top, cy / 2) << c.name;
        }
        ::DestroyWindow(button.GetSafeHwnd());
    }
}

// Empty text must leave the face untouched for each placement, whether the caption goes inside,
// below or to the right.
TEST_F(ButtonWorld, EmptyCaptionDrawsNothingInAnyPlacement)
{
    for (int nPos : {0, 1, 2})
    {
        ProbeButton button;
        AddButton(button, WS_CHILD | WS_VISIBLE, "");
        button.AttachStrip(MakeFrameStrip(765, 30, {FACE, FACE, FACE, FACE, FACE}));
        button.SetTextPlacement(nPos, 0, 0);
        // Leaves room below and to the right, so that a stray mark would land on the face and be
        // seen in those placements too.
        ASSERT_TRUE(button.SetMargins(4, 4, 40, 14));
        Surface surface(153, 30);
        PaintInto(button, surface.Dc(), 0);
        EXPECT_TRUE(AllPixels(surface, FACE)) << "placement " << nPos;
        ::DestroyWindow(button.GetSafeHwnd());
    }
}
