// COM for the shell: set up once per thread at the first request, balanced
// once, and a thread whose COM someone else set up is left as it was.
#include "framework/shell_com.h"
#include "tests/support/com_apartment.h"

#include <gtest/gtest.h>

TEST(ShellCom, FirstCallEntersAnApartmentLaterCallsAddNothingAndTermLeavesIt)
{
    RunOnNewThread([] {
        EXPECT_EQ(ComApartment::None, ThreadComApartment());
        AfxInitShellCom();
        EXPECT_EQ(ComApartment::SingleThreaded, ThreadComApartment());
        AfxInitShellCom();
        AfxTermShellCom();
        EXPECT_EQ(ComApartment::None, ThreadComApartment());  // one balance undid it all
        AfxTermShellCom();                                     // nothing left to balance
        EXPECT_EQ(ComApartment::None, ThreadComApartment());
        // After the balance the next request sets COM up again.
        AfxInitShellCom();
        EXPECT_EQ(ComApartment::SingleThreaded, ThreadComApartment());
        AfxTermShellCom();
    });
}

TEST(ShellCom, EachThreadGetsItsOwnApartment)
{
    AfxInitShellCom();
    RunOnNewThread([] {
        EXPECT_EQ(ComApartment::None, ThreadComApartment());
        AfxInitShellCom();
        EXPECT_EQ(ComApartment::SingleThreaded, ThreadComApartment());
        AfxTermShellCom();
    });
    EXPECT_EQ(ComApartment::SingleThreaded, ThreadComApartment());
    AfxTermShellCom();
}

TEST(ShellCom, ComThatTheThreadSetUpItselfIsLeftAsItWas)
{
    const DWORD models[] = { COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED };
    for (DWORD dwModel : models) {
        RunOnNewThread([dwModel] {
            ASSERT_EQ(S_OK, ::CoInitializeEx(nullptr, dwModel));
            const ComApartment before = ThreadComApartment();
            AfxInitShellCom();
            AfxTermShellCom();
            EXPECT_EQ(before, ThreadComApartment()) << dwModel;
            ::CoUninitialize();
            EXPECT_EQ(ComApartment::None, ThreadComApartment()) << dwModel;
        });
    }
}
