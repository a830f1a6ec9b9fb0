// A link handed to the shell goes from a thread whose COM is set up first,
// as the shell asks of its callers.
#include "tests/markup/markup_test_util.h"
#include "tests/support/com_apartment.h"
#include "framework/shell_com.h"

TEST(MarkupLinkCom, TheShellIsCalledFromAnApartmentThreadedThread)
{
    std::string strTool = MakeTempFolder("com") + "\\com_tool.exe";
    ASSERT_TRUE(CopyFileA(NativePath(MARKUP_MARKER_EXE).c_str(), strTool.c_str(), FALSE));
    BOOL bOpened = FALSE;
    ComApartment afterOpen = ComApartment::None;
    RunOnNewThread([&] {
        MarkupLabel label;
        bOpened = label.OpenLinkTarget(strTool.c_str(), SW_SHOW);
        afterOpen = ThreadComApartment();
        AfxTermShellCom();
    });
    EXPECT_TRUE(bOpened);
    EXPECT_EQ(ComApartment::SingleThreaded, afterOpen);
}
