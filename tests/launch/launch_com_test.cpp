// The launch hands the file to the shell on a thread whose COM is set up
// first, as the shell asks of its callers.
#include "app/launcher_app.h"
#include "framework/shell_com.h"
#include "launcher/launcher_dialog.h"
#include "stick.h"
#include "tests/support/com_apartment.h"

#include <gtest/gtest.h>

TEST(LaunchCom, TheShellIsCalledFromAnApartmentThreadedThread)
{
    const std::string kTool = "C:\\Program Files\\ComTool\\run.exe";
    stick::ProgramOnDriveE onE;
    ASSERT_TRUE(stick::PlaceMarker(kTool));
    ComApartment afterLaunch = ComApartment::None;
    RunOnNewThread([&] {
        LauncherDialog dlg(stick::OnDriveE());
        dlg.m_strToolDefaultPath[2] = "Program Files\\ComTool\\run.exe";
        dlg.LaunchTool(2);
        afterLaunch = ThreadComApartment();
        AfxTermShellCom();
    });
    EXPECT_EQ(1u, stick::WaitForToolRuns(kTool, 1).size());
    stick::RemoveTree("C:\\Program Files\\ComTool");
    EXPECT_EQ(ComApartment::SingleThreaded, afterLaunch);
}
