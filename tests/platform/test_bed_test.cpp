// The test bed itself: the facts the other tests rely on hold in this prefix.
#include "framework/win32.h"

#include <gtest/gtest.h>

#include <string.h>

TEST(TestBed, AnsiCodePageIsGbk)
{
    EXPECT_EQ(936u, GetACP());
    // A GBK literal reaches the ANSI calls as GBK bytes.
    const char* text = "错误";
    EXPECT_EQ(4u, strlen(text));
    EXPECT_EQ(0xB4, (unsigned char)text[0]);
    EXPECT_EQ(0xED, (unsigned char)text[1]);
}

TEST(TestBed, VirtualDisplayIsLargeEnoughForTheLauncher)
{
    EXPECT_GE(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_GE(GetSystemMetrics(SM_CYSCREEN), 768);
}

TEST(TestBed, ShortHoverTimeIsSet)
{
    UINT hoverTime = 0;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &hoverTime, 0));
    EXPECT_EQ(50u, hoverTime);
}

// As on Windows by default, keyboard cues wait for the keyboard (Wine's own
// default shows them always): a focused button shows its focus mark only
// once the keyboard is used, and the tests of a mouse user's pixels see none.
TEST(TestBed, KeyboardCuesAreHiddenUntilTheKeyboardIsUsed)
{
    BOOL bAlways = TRUE;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &bAlways, 0));
    EXPECT_FALSE(bAlways);
}

// The prefix is the kind of Windows its suite names (tools/test.sh passes it
// as WINEARCH): in a 64-bit one this 32-bit program runs under WoW64, with a
// SysWOW64 folder of its own, so the tests of what WoW64 changes run there
// and are not skipped.
TEST(TestBed, PrefixIsTheKindOfWindowsTheSuiteNames)
{
    char arch[16] = {};
    ::GetEnvironmentVariableA("WINEARCH", arch, sizeof(arch));
    if (strcmp(arch, "win32") != 0 && strcmp(arch, "win64") != 0)
        GTEST_SKIP() << "not started by the test command";
    BOOL bWow64 = FALSE;
    ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &bWow64));
    char wow64Dir[MAX_PATH] = {};
    UINT n = ::GetSystemWow64DirectoryA(wow64Dir, sizeof(wow64Dir));
    if (strcmp(arch, "win64") == 0) {
        EXPECT_TRUE(bWow64);
        ASSERT_GT(n, 0u);
        EXPECT_STRCASEEQ("C:\\windows\\syswow64", wow64Dir);
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA("C:\\windows\\sysnative\\kernel32.dll"));
    } else {
        EXPECT_FALSE(bWow64);
        EXPECT_EQ(0u, n);  // a 32-bit Windows has none
    }
}
