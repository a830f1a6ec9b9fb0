// The floor of the start-up benchmark (bench/startup_floor) stands for what
// starting Velmora.exe costs the platform. It must end in the window that
// Velmora shows, with the windows Velmora makes on the way, or the benchmark
// compares Velmora's start with something else.
#include "tests/e2e/e2e_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {
namespace {

// The client area once the background and every button's face are on the
// screen; empty if that never happens.
Image PaintedClient(const Launcher& program, const Artwork& art)
{
    Image shot;
    const bool bPainted = WaitFor([&] {
        shot = program.CaptureClient();
        // Right of the button column the background shows as it is, as far
        // as the client area reaches.
        const int w = std::min(shot.w, art.Background().w);
        const int h = std::min(shot.h, art.Background().h);
        if (w <= kButtonWidth || h <= ButtonTop(kButtonCount) ||
            CountDifferences(shot, kButtonWidth, 0, art.Background(), kButtonWidth, 0, w - kButtonWidth, h) != 0)
            return false;
        for (int k = 0; k < kButtonCount; ++k) {
            if (art.ShownFrame(shot, k) != 0)  // frame 3, of the focused one, is the same picture
                return false;
        }
        return true;
    }, 10000);
    return bPainted ? shot : Image();
}

struct ToolTipCount
{
    DWORD pid;
    int n;
};

BOOL CALLBACK CountToolTip(HWND hWnd, LPARAM lParam)
{
    ToolTipCount* pCount = reinterpret_cast<ToolTipCount*>(lParam);
    DWORD pidWindow = 0;
    ::GetWindowThreadProcessId(hWnd, &pidWindow);
    char szClass[64] = {};
    ::GetClassNameA(hWnd, szClass, sizeof szClass);
    if (pidWindow == pCount->pid && lstrcmpiA(szClass, TOOLTIPS_CLASSA) == 0)
        ++pCount->n;
    return TRUE;
}

// Tooltip windows of a process: the label's, and one per button that has had a message.
int ToolTipWindows(DWORD pid)
{
    ToolTipCount count = {pid, 0};
    ::EnumWindows(CountToolTip, reinterpret_cast<LPARAM>(&count));
    return count.n;
}

struct Seen
{
    RECT rcWindow = {};
    Image client;
    int nToolTips = 0;
};

Seen StartAndLook(const std::string& exe, const Artwork& art)
{
    Seen seen;
    Launcher program(exe);
    EXPECT_NE(program.Window(), nullptr) << "no window titled " << kTitle << " from " << exe;
    if (!program.Window())
        return seen;
    seen.client = PaintedClient(program, art);
    seen.rcWindow = WindowRect(program.Window());
    seen.nToolTips = ToolTipWindows(program.Pid());
    return seen;
}

TEST(StartupFloor, EndsInVelmorasWindowPixelForPixelWithTheSameToolTipWindows)
{
    Artwork art;
    ASSERT_TRUE(art.Loaded());
    Stick stick;
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tool.exe\r\n"));
    const std::string floorExe = stick.PlaceTool("startup_floor.exe", E2E_FLOOR_EXE);
    ASSERT_FALSE(floorExe.empty());
    MoveTo(Elsewhere());

    const Seen launcher = StartAndLook(stick.Exe(), art);
    const Seen floor = StartAndLook(floorExe, art);
    ASSERT_FALSE(launcher.client.Empty()) << "Velmora's window never showed its artwork";
    ASSERT_FALSE(floor.client.Empty()) << "the floor's window never showed Velmora's artwork";

    EXPECT_TRUE(::EqualRect(&launcher.rcWindow, &floor.rcWindow));
    ASSERT_EQ(floor.client.w, launcher.client.w);
    ASSERT_EQ(floor.client.h, launcher.client.h);
    POINT ptFirst = {};
    EXPECT_EQ(CountDifferences(floor.client, 0, 0, launcher.client, 0, 0, floor.client.w,
                               floor.client.h, &ptFirst), 0)
        << "first difference at " << ptFirst.x << ", " << ptFirst.y;
    EXPECT_EQ(launcher.nToolTips, 1 + kButtonCount);
    EXPECT_EQ(floor.nToolTips, launcher.nToolTips);
}

} // namespace
} // namespace e2e
