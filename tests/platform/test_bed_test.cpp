// The test bed itself: the facts the other tests rely on hold in this prefix.
#include "framework/win32.h"

#include <gtest/gtest.h>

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
