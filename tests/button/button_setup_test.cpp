// Set-up of the image button: defaults, the styles it gives its control, its
// strip resource, and who destroys the cursor it is given.
#include "tests/button/button_fixture.h"

#include "controls/skin_button/shared_cursor.h"
#include "res/resource.h"

#include <memory>

// Checks the defaults before the button has a window, so they must come from construction alone,
// and then looks for a tooltip once more after it is bound to one.
TEST_F(ButtonWorld, FreshButtonStartsIdleWithoutCursorTooltipOrMargins)
{
    ProbeButton button(FALSE);
    EXPECT_FALSE(button.Hover());
    EXPECT_FALSE(button.Tracking());
    EXPECT_FALSE(button.ShowText());
    EXPECT_EQ(nullptr, button.Cursor());
    EXPECT_EQ(nullptr, button.ToolTipWindow());
    EXPECT_EQ(nullptr, button.StripHandle());
    EXPECT_EQ(::GetSysColor(COLOR_BTNTEXT), button.TextColor());
    // Starting at -1 shows whether the getter writes its results: four untouched values would add
    // up to -4 and not to 0.
    int t = -1, l = -1, r = -1, b = -1;
    button.Margins(&t, &l, &r, &b);
    EXPECT_EQ(0, t + l + r + b);
    EXPECT_FALSE(button.IsChecked());

    AddButton(button);
    // Binding creates no tooltip either.
    EXPECT_EQ(nullptr, button.ToolTipWindow());
}

// Reads the style back from the window itself. Both kinds of push button must end up the same,
// with their other style bits kept.
TEST_F(ButtonWorld, SubclassingMakesAnyPushButtonLeftAlignedOwnerDrawn)
{
    const DWORD styles[] = {
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,     // 0x50010000, as the template
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,  // 0x50010001
    };
    for (DWORD dwStyle : styles)
    {
        ProbeButton button;
        AddButton(button, dwStyle);
        const DWORD dwResult = static_cast<DWORD>(::GetWindowLongA(button.GetSafeHwnd(), GWL_STYLE));
        // Setting the bits is enough to change the type: BS_DEFPUSHBUTTON is 1 and BS_OWNERDRAW is
        // 0xB, so 0x50010001 becomes 0x5001010B, with BS_LEFT adding the 0x100.
        EXPECT_EQ(dwStyle | BS_LEFT | BS_OWNERDRAW, dwResult) << std::hex << dwStyle;
        EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), dwResult & BS_TYPEMASK);
        ::DestroyWindow(button.GetSafeHwnd());
    }
}

TEST_F(ButtonWorld, LoadStripTakesTheResourceAndReplacesAnEarlierStrip)
{
    ProbeButton button;
    EXPECT_FALSE(button.LoadStrip(9999));  // no such bitmap
    EXPECT_EQ(nullptr, button.StripHandle());

    // Margins other than zero are set first, so that the load has something to reset.
    ASSERT_TRUE(button.SetMargins(1, 2, 3, 4));
    ASSERT_TRUE(button.LoadStrip(IDB_TOOL1));
    int t = -1, l = -1, r = -1, b = -1;
    button.Margins(&t, &l, &r, &b);
    EXPECT_EQ(0, t + l + r + b);  // a strip starts unsliced
    HBITMAP hFirst = button.StripHandle();
    BITMAP bm = {};
    ASSERT_NE(0, ::GetObjectA(hFirst, sizeof(bm), &bm));
    EXPECT_EQ(765, bm.bmWidth);
    EXPECT_EQ(30, bm.bmHeight);

    ASSERT_TRUE(button.LoadStrip(IDB_TOOL8));
    EXPECT_NE(hFirst, button.StripHandle());
    // GetObjectType returns 0 for a handle that no longer names an object, which shows that the
    // button deleted the strip it replaced.
    EXPECT_EQ(0u, static_cast<unsigned>(::GetObjectType(hFirst)));  // the old bitmap is gone

    // A failed load leaves the strip the button has.
    HBITMAP hSecond = button.StripHandle();
    EXPECT_FALSE(button.LoadStrip(9999));
    EXPECT_EQ(hSecond, button.StripHandle());
    EXPECT_EQ(static_cast<DWORD>(OBJ_BITMAP), ::GetObjectType(hSecond));
}

// Margins are taken when left plus right and top plus bottom are no larger than the frame; equal
// is allowed. In normal mode 100 + 53 = 153 passes and 100 + 54 fails. In check mode the limit is
// 765 / 7 = 109, so 60 + 49 passes and 60 + 50 fails.
TEST_F(ButtonWorld, MarginSetterRefusesMarginsThatDoNotFitAFrame)
{
    // A 765 x 30 strip: frames of 153 x 30, or of 109 x 30 in check mode.
    struct Case { BOOL bCheckMode; int t, l, r, b; BOOL bTaken; };
    const Case cases[] = {
        {FALSE, 1, 2, 3, 4, TRUE},
        {FALSE, 1, -1, 1, 1, FALSE},
        {FALSE, 0, 100, 53, 0, TRUE},
        {FALSE, 0, 100, 54, 0, FALSE},
        {FALSE, 15, 0, 0, 15, TRUE},
        {FALSE, 20, 0, 0, 11, FALSE},
        {TRUE, 0, 60, 49, 0, TRUE},
        {TRUE, 0, 60, 50, 0, FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bCheckMode << ": " << c.t << ", " << c.l << ", " << c.r << ", " << c.b);
        ProbeButton button;
        ASSERT_TRUE(button.LoadStrip(IDB_TOOL1));
        button.SetCheckMode(c.bCheckMode);
        // Known margins that fit both frame sizes. After a refusal exactly these must still be
        // there, so a setter that stores some values before checking the rest is caught.
        ASSERT_TRUE(button.SetMargins(3, 4, 5, 6));
        EXPECT_EQ(c.bTaken, button.SetMargins(c.t, c.l, c.r, c.b));
        int t = -1, l = -1, r = -1, b = -1;
        button.Margins(&t, &l, &r, &b);
        if (c.bTaken) {
            EXPECT_EQ(c.t, t);
            EXPECT_EQ(c.l, l);
            EXPECT_EQ(c.r, r);
            EXPECT_EQ(c.b, b);
        } else {  // nothing changed
            EXPECT_EQ(3, t);
            EXPECT_EQ(4, l);
            EXPECT_EQ(5, r);
            EXPECT_EQ(6, b);
        }
    }
}

namespace {

// Makes a cursor that belongs to this process and isn't shared, so someone has to destroy it. With
// the AND mask all ones and the XOR mask all zeros it is fully transparent. Each mask takes 4
// bytes for each of its 32 rows.
HCURSOR MakeOwnCursor()
{
    BYTE andMask[32 * 4];
    BYTE xorMask[32 * 4];
    memset(andMask, 0xFF, sizeof(andMask));
    memset(xorMask, 0x00, sizeof(xorMask));
    return ::CreateCursor(::GetModuleHandleA(nullptr), 0, 0, 32, 32, andMask, xorMask);
}

}  // namespace

// The buttons are held by pointer so that each can be destroyed at a chosen moment. The cursor has
// to outlive the first two and go with the third.
TEST(ButtonCursor, SharedCursorIsDestroyedOnceAfterTheLastButton)
{
    HCURSOR hCursor = MakeOwnCursor();
    ASSERT_NE(nullptr, hCursor);
    auto first = std::make_unique<ProbeButton>();
    auto second = std::make_unique<ProbeButton>();
    auto third = std::make_unique<ProbeButton>();
    EXPECT_TRUE(first->SetButtonCursor(hCursor));
    EXPECT_TRUE(second->SetButtonCursor(hCursor));
    EXPECT_TRUE(third->SetButtonCursor(hCursor));
    EXPECT_EQ(3, SharedCursor::HolderCount(hCursor));

    first.reset();
    second.reset();
    EXPECT_TRUE(CursorAlive(hCursor));  // still shown by the third button
    third.reset();
    EXPECT_FALSE(CursorAlive(hCursor));
    EXPECT_EQ(0, SharedCursor::HolderCount(hCursor));
}

TEST(ButtonCursor, ReplacedCursorIsReleasedAndTheSameOneTwiceIsHeldOnce)
{
    HCURSOR hFirst = MakeOwnCursor();
    HCURSOR hSecond = MakeOwnCursor();
    {
        ProbeButton button;
        button.SetButtonCursor(hFirst);
        button.SetButtonCursor(hSecond);
        EXPECT_FALSE(CursorAlive(hFirst));  // the button owned it and let it go
        // Giving the held cursor again must neither raise the count nor release it on the way:
        // this button is its only holder, so letting go first would destroy it.
        button.SetButtonCursor(hSecond);
        EXPECT_TRUE(CursorAlive(hSecond));
        EXPECT_EQ(1, SharedCursor::HolderCount(hSecond));
        EXPECT_EQ(hSecond, button.Cursor());
    }
    // The end of the block destroyed the button, and with it went the last hold on the second
    // cursor.
    EXPECT_FALSE(CursorAlive(hSecond));
}

TEST(ButtonCursor, CursorFromAnotherModulesResourcesSurvivesAllButtons)
{
    // As the launcher does: a cursor resource of another module, which the
    // system shares, handed to all eight buttons.
    HMODULE hModule = ::LoadLibraryA("user32.dll");
    ASSERT_NE(nullptr, hModule);
    // LoadCursor returns a shared cursor that belongs to the system, so unlike one from
    // MakeOwnCursor it must not be destroyed when the last button lets go.
    HCURSOR hShared = ::LoadCursorA(hModule, MAKEINTRESOURCEA(32512));
    ::FreeLibrary(hModule);
    ASSERT_NE(nullptr, hShared);
    {
        std::vector<std::unique_ptr<ProbeButton>> buttons;
        for (int i = 0; i < 8; ++i)
        {
            buttons.push_back(std::make_unique<ProbeButton>());
            buttons.back()->SetButtonCursor(hShared);
        }
    }
    EXPECT_TRUE(CursorAlive(hShared));
    EXPECT_TRUE(CursorAlive(::LoadCursorA(nullptr, IDC_ARROW)));

    // NULL is no cursor at all: nothing is counted or destroyed.
    ProbeButton button;
    EXPECT_TRUE(button.SetButtonCursor(nullptr));
    EXPECT_EQ(nullptr, button.Cursor());
    EXPECT_EQ(0, SharedCursor::HolderCount(nullptr));
}
