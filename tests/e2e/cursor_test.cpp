// The pointer over the buttons of the real launcher. The buttons take their
// hand cursor from cursor 106 of the Windows help program; Wine's own help
// program has none, so there they show the arrow. The cursor of another
// process cannot be read through Win32 under Wine, so the test reads the
// image the X server shows.
#include "tests/e2e/e2e_launcher.h"
#include "tests/support/help_program.h"
#include "tests/support/test_bed.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

namespace e2e {
namespace {

struct CursorImage
{
    int w = 0, h = 0, xhot = 0, yhot = 0;
    std::vector<DWORD> argb;
    bool operator==(const CursorImage& o) const
    {
        return w == o.w && h == o.h && xhot == o.xhot && yhot == o.yhot && argb == o.argb;
    }
    bool operator!=(const CursorImage& o) const { return !(*this == o); }
};

::std::ostream& operator<<(::std::ostream& os, const CursorImage& c)
{
    return os << c.w << "x" << c.h << " hot " << c.xhot << "," << c.yhot;
}

// The pointer image the display shows now.
CursorImage ShownCursor()
{
    CursorImage img;
    std::string out = testbed::ScratchDir() + "/e2e-cursor.txt";
    std::string text = RunUnix("/usr/bin/python3", std::string(E2E_X_CURSOR_SCRIPT) + " " + out, out, 10000);
    const char* p = text.c_str();
    char* end = nullptr;
    long v[4];
    for (long& n : v) {
        n = strtol(p, &end, 10);
        if (end == p)
            return CursorImage();
        p = end;
    }
    img.w = v[0], img.h = v[1], img.xhot = v[2], img.yhot = v[3];
    for (long i = 0; i < v[0] * v[1]; ++i) {
        unsigned long px = strtoul(p, &end, 16);
        if (end == p)
            return CursorImage();
        img.argb.push_back(px);
        p = end;
    }
    return img;
}

// The image of the fixture's cursor 106, from its own file: a monochrome
// cursor whose AND mask gives transparency and XOR bits black or white.
CursorImage FixtureCursor()
{
    CursorImage img;
    HCURSOR hCursor = static_cast<HCURSOR>(::LoadImageA(nullptr, NativePath(E2E_HAND_CURSOR).c_str(),
                                                        IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
    ICONINFO info = {};
    if (!hCursor || !::GetIconInfo(hCursor, &info))
        return img;
    BITMAP bm = {};
    ::GetObjectA(info.hbmMask, sizeof(bm), &bm);
    int w = bm.bmWidth, h = bm.bmHeight / 2;  // AND mask above XOR bits
    struct { BITMAPINFOHEADER hdr; RGBQUAD colours[2]; } bi = {};
    bi.hdr.biSize = sizeof(bi.hdr);
    bi.hdr.biWidth = w;
    bi.hdr.biHeight = -2 * h;
    bi.hdr.biPlanes = 1;
    bi.hdr.biBitCount = 32;
    std::vector<DWORD> px(static_cast<size_t>(w) * 2 * h);
    HDC hDC = ::GetDC(nullptr);
    int nRows = ::GetDIBits(hDC, info.hbmMask, 0, 2 * h, px.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                            DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, hDC);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyCursor(hCursor);
    if (nRows != 2 * h)
        return img;
    img.w = w;
    img.h = h;
    img.xhot = static_cast<int>(info.xHotspot);
    img.yhot = static_cast<int>(info.yHotspot);
    for (int i = 0; i < w * h; ++i) {
        bool bTransparent = (px[i] & 0xFFFFFF) != 0;
        bool bWhite = (px[static_cast<size_t>(w) * h + i] & 0xFFFFFF) != 0;
        img.argb.push_back(bTransparent ? 0x00000000 : bWhite ? 0xFFFFFFFF : 0xFF000000);
    }
    return img;
}

class ButtonCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tool = m_stick.PlaceTool("Marker.exe", E2E_MARKER_EXE);
        ASSERT_FALSE(m_tool.empty());
        ASSERT_TRUE(m_stick.WriteSetup("[Tools_1]\r\nPath=Marker.exe\r\n[Tools_8]\r\nPath=Marker.exe\r\n"));
        m_fixture = FixtureCursor();
        ASSERT_EQ(m_fixture.w, 32) << "the fixture cursor loads";
        ASSERT_TRUE(m_art.Loaded());
        MoveTo(Elsewhere());
    }

    // The cursor over the background and over the top and bottom buttons,
    // each read while the pointer stays on a button that it has clicked. A
    // window sets the cursor as the pointer arrives, before the move reaches
    // it, so the launcher has set it once the move is known to have arrived:
    // for the background once a button's face shows the pointer has left it,
    // for a button once its click has started the tool.
    // bHand: the buttons are expected to show the fixture's cursor, else the
    // background's.
    void Look(const Launcher& l, bool bHand, CursorImage& overBackground, CursorImage overButton[2])
    {
        MoveTo(l.ButtonCentre(3));
        ASSERT_EQ(WaitForFrame(l, m_art, 3, 1), 1) << "the launcher takes the pointer";
        MoveTo(l.ClientPoint(450, 300));
        ASSERT_EQ(WaitForFrame(l, m_art, 3, 0), 0) << "the pointer left the button";
        overBackground = ShownCursor();
        const CursorImage& expected = bHand ? m_fixture : overBackground;
        const int buttons[2] = { 0, 7 };
        for (int i = 0; i < 2; ++i) {
            Click(l.ButtonCentre(buttons[i]));
            EXPECT_EQ(WaitForToolRuns(m_tool, i + 1, 10000).size(), i + 1u)
                << "button " << buttons[i] << " starts its tool";
            // The display takes the cursor from the launcher's thread a
            // moment after, at most.
            WaitFor([&] { return (overButton[i] = ShownCursor()) == expected; }, 3000);
        }
        EXPECT_EQ(FindTopWindow(l.Pid(), kNotFoundCaption), nullptr);
        MoveTo(Elsewhere());
    }

    Stick m_stick;
    std::string m_tool;
    CursorImage m_fixture;
    Artwork m_art;
};

TEST_F(ButtonCursor, WithWinesOwnHelpProgramTheButtonsShowTheArrowAndWork)
{
    TESTBED_NEEDS_LINUX_SIDE("the X server's pointer image, read by Python");
    Launcher l(m_stick.Exe());
    ASSERT_NE(l.Window(), nullptr);
    CursorImage bg, button[2];
    Look(l, false, bg, button);
    ASSERT_GT(bg.w, 0) << "the display shows a cursor image";
    EXPECT_NE(bg, m_fixture);
    EXPECT_EQ(button[0], bg) << "top button: the arrow of the background";
    EXPECT_EQ(button[1], bg) << "bottom button: the arrow of the background";
}

TEST_F(ButtonCursor, WithAHelpProgramThatHasCursor106TheButtonsShowThatCursor)
{
    TESTBED_NEEDS_LINUX_SIDE("the X server's pointer image, read by Python");
    HELP_PROGRAM_STAND_IN_NEEDS_WINE();
    HelpProgramStandIn help(E2E_HAND_MODULE, "Velmora.exe");
    ASSERT_TRUE(help.Installed());
    CursorImage bg, button[2];
    {
        Launcher l(m_stick.Exe());
        ASSERT_NE(l.Window(), nullptr);
        Look(l, true, bg, button);
    }
    EXPECT_NE(bg, m_fixture) << "the background keeps the arrow";
    EXPECT_EQ(button[0], m_fixture) << "top button";
    EXPECT_EQ(button[1], m_fixture) << "bottom button";
}

} // namespace
} // namespace e2e
