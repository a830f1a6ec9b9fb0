// The real launcher used by keyboard: once Tab, Shift+Tab, an arrow key or
// Alt has been pressed in the window, the focused button shows a focus mark
// (the system's dotted focus rectangle, 2 pixels inside its edges) that
// moves with the focus, and Space starts that button's tool. A mouse user
// never sees the mark: the window and mouse tests hold every pixel to the
// strips' frames.
#include "tests/e2e/e2e_launcher.h"

#include <gtest/gtest.h>

#include <sstream>

namespace e2e {
namespace {

// Pixels of button k's face in shot that differ from frame f of its strip:
// on the ring where the focus mark runs, and anywhere else.
struct FaceChange
{
    int nOnRing = 0;
    int nElsewhere = 0;
    bool Marked() const { return nOnRing > 50 && nElsewhere == 0; }
    bool Unchanged() const { return nOnRing == 0 && nElsewhere == 0; }
};

FaceChange SeeFace(const Image& shot, const Artwork& art, int k, int f)
{
    FaceChange change;
    const Image& strip = art.Strip(k);
    const int right = kButtonWidth - 3, bottom = kButtonHeight - 3;
    for (int y = 0; y < kButtonHeight; ++y) {
        for (int x = 0; x < kButtonWidth; ++x) {
            if (shot.At(x, ButtonTop(k) + y) == strip.At(kButtonWidth * f + x, y))
                continue;
            const bool bRing = ((x == 2 || x == right) && y >= 2 && y <= bottom) ||
                               ((y == 2 || y == bottom) && x >= 2 && x <= right);
            ++(bRing ? change.nOnRing : change.nElsewhere);
        }
    }
    return change;
}

class KeyboardUser : public MarkedLauncherTest
{
protected:
    // Button k has the focus and shows the mark over frame f; every other
    // button shows frame 0 exactly. Says what it saw otherwise.
    bool MarkOnlyOn(int k, int f, std::string* pSeen) const
    {
        const Launcher& l = *m_launcher;
        const Image shot = l.CaptureClient();
        std::ostringstream seen;
        bool bOk = l.Focus() == l.Item(kFirstButton + k);
        if (!bOk)
            seen << "focus on control " << ::GetDlgCtrlID(l.Focus()) << "; ";
        for (int other = 0; other < kButtonCount; ++other) {
            const FaceChange change = SeeFace(shot, m_art, other, other == k ? f : 0);
            const bool bRight = other == k ? change.Marked() : change.Unchanged();
            if (!bRight)
                seen << "button " << kFirstButton + other << ": " << change.nOnRing << " pixels on the ring, "
                     << change.nElsewhere << " elsewhere changed; ";
            bOk = bOk && bRight;
        }
        *pSeen = seen.str();
        return bOk;
    }

    ::testing::AssertionResult WaitForMarkOnlyOn(int k, int f = 0) const
    {
        std::string seen;
        if (WaitFor([&] { return MarkOnlyOn(k, f, &seen); }, 3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no mark on button " << kFirstButton + k << " alone: " << seen;
    }
};

TEST_F(KeyboardUser, TabShiftTabAndTheArrowsMoveAFocusMarkThatNobodySeesBefore)
{
    const Launcher& l = *m_launcher;
    // At the start the first button has the focus, and shows no mark.
    for (int k = 0; k < kButtonCount; ++k)
        ASSERT_EQ(WaitForFrame(l, m_art, k, 0), 0) << "button " << kFirstButton + k;
    ASSERT_EQ(l.Focus(), l.Item(kFirstButton));
    EXPECT_TRUE(SeeFace(l.CaptureClient(), m_art, 0, 0).Unchanged());

    ASSERT_TRUE(l.Activate());
    struct Step
    {
        const char* keys;
        WORD modifier;
        WORD key;
        int k;  // the button that has the focus afterwards
    };
    const Step steps[] = {
        { "Tab", 0, VK_TAB, 1 },         { "Tab", 0, VK_TAB, 2 },
        { "Shift+Tab", VK_SHIFT, VK_TAB, 1 }, { "Shift+Tab", VK_SHIFT, VK_TAB, 0 },
        { "Down", 0, VK_DOWN, 1 },       { "Up", 0, VK_UP, 0 },
        // Round the column: the hidden OK and Cancel of the template are passed over.
        { "Shift+Tab", VK_SHIFT, VK_TAB, 7 }, { "Tab", 0, VK_TAB, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        if (step.modifier)
            PressKeys({ step.modifier, step.key });
        else
            PressKeys({ step.key });
        EXPECT_TRUE(WaitForMarkOnlyOn(step.k));
    }
    for (const std::string& tool : m_tools)
        EXPECT_TRUE(ToolRuns(tool).empty()) << "moving the focus started " << tool;
}

TEST_F(KeyboardUser, AltShowsTheMarkOnTheButtonClickedLastAndSpaceStartsItsTool)
{
    const Launcher& l = *m_launcher;
    // A mouse user clicks the third button: it keeps the focus, unmarked.
    Click(l.ButtonCentre(2));
    ASSERT_EQ(WaitForToolRuns(m_tools[2], 1, 10000).size(), 1u);
    MoveTo(Elsewhere());
    ASSERT_EQ(WaitForFrame(l, m_art, 2, 0), 0);
    ASSERT_EQ(l.Focus(), l.Item(kFirstButton + 2));

    // Alt (with Shift, so that no menu opens) leaves the focus where it is
    // and shows it.
    ASSERT_TRUE(l.Activate());
    PressKeys({ VK_MENU, VK_SHIFT });
    EXPECT_TRUE(WaitForMarkOnlyOn(2));

    // The mark stays over the hover frame.
    MoveTo(l.ButtonCentre(2));
    EXPECT_TRUE(WaitForMarkOnlyOn(2, 1)) << "pointer over the focused button";
    MoveTo(Elsewhere());
    EXPECT_TRUE(WaitForMarkOnlyOn(2));

    // Space starts the marked button's tool.
    PressKeys({ VK_SPACE });
    EXPECT_EQ(WaitForToolRuns(m_tools[2], 2, 10000).size(), 2u);
    EXPECT_TRUE(WaitForMarkOnlyOn(2));
    for (int k = 0; k < kButtonCount; ++k) {
        if (k != 2) {
            EXPECT_TRUE(ToolRuns(m_tools[k]).empty()) << "tool " << k + 1;
        }
    }
}

} // namespace
} // namespace e2e
