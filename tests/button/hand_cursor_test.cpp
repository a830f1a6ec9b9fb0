// The hand cursor the buttons and the label's links show: taken from cursor
// 106 of the Windows help program, which a test module stands in for.
#include "controls/hand_cursor.h"
#include "tests/button/button_fixture.h"
#include "tests/support/e2e_user.h"
#include "tests/support/help_program.h"

#include <memory>
#include <string>
#include <vector>

TEST(HandCursor, IsTheCallersOwnCopyMadeBeforeTheModuleIsReleased)
{
    HELP_PROGRAM_STAND_IN_NEEDS_WINE();
    HelpProgramStandIn program(BUTTON_HAND_MODULE);
    ASSERT_TRUE(program.Installed());

    HCURSOR hFirst = LoadHandCursor();
    HCURSOR hSecond = LoadHandCursor();
    ASSERT_NE(nullptr, hFirst);
    ASSERT_NE(nullptr, hSecond);
    // The module is not left loaded behind the caller's back.
    EXPECT_EQ(nullptr, ::GetModuleHandleA(program.Path().c_str()));
    // Each call gives a cursor of its own, alive with the module gone, with
    // the picture of cursor 106 (32 x 32, hot spot from the file).
    EXPECT_NE(hFirst, hSecond);
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(hFirst, &info));
    EXPECT_FALSE(info.fIcon);
    BITMAP bm = {};
    ::GetObjectA(info.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(32, bm.bmWidth);
    ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);

    // A copy is the caller's to destroy: the call really frees it, which it
    // would not for the shared cursor of a module's resources.
    EXPECT_TRUE(::DestroyCursor(hFirst));
    EXPECT_FALSE(CursorAlive(hFirst));
    EXPECT_TRUE(CursorAlive(hSecond));
    EXPECT_TRUE(::DestroyCursor(hSecond));
    EXPECT_FALSE(CursorAlive(hSecond));
}

TEST(HandCursor, EightButtonsShareOneCopyThatTheLastOneDestroys)
{
    HELP_PROGRAM_STAND_IN_NEEDS_WINE();
    HelpProgramStandIn program(BUTTON_HAND_MODULE);
    ASSERT_TRUE(program.Installed());
    HCURSOR hHand = LoadHandCursor();
    ASSERT_NE(nullptr, hHand);
    {
        std::vector<std::unique_ptr<ProbeButton>> buttons;
        for (int i = 0; i < 8; ++i) {
            buttons.push_back(std::make_unique<ProbeButton>());
            buttons.back()->SetButtonCursor(hHand);
        }
        buttons.resize(1);
        EXPECT_TRUE(CursorAlive(hHand));  // the last button still shows it
    }
    EXPECT_FALSE(CursorAlive(hHand));
}

TEST(HandCursor, NoneWithoutTheHelpProgramsCursor)
{
    // Wine's own help program has no cursor 106; in such a prefix there is no
    // hand cursor and nothing to destroy.
    char szWindows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    HMODULE hModule = ::LoadLibraryExA((std::string(szWindows) + "\\winhlp32.exe").c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE);
    const bool bHasCursor = hModule && ::FindResourceA(hModule, MAKEINTRESOURCEA(106), RT_GROUP_CURSOR);
    if (hModule)
        ::FreeLibrary(hModule);
    if (bHasCursor)
        GTEST_SKIP() << "this prefix's winhlp32.exe has a cursor 106";
    EXPECT_EQ(nullptr, LoadHandCursor());
}
