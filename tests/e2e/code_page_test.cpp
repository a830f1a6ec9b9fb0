// Which machine a suite is: the test process and the launcher it starts run
// under the ANSI code page the suite asks for (tools/test.sh sets it through
// the locale, for 65001 through the programs' manifests, and names it in
// VELMORA_EXPECT_ACP; without it the suite is the product's machine, 936).
// Otherwise a code-page suite could pass without ever leaving 936.
#include "tests/e2e/e2e_launcher.h"
#include "tests/support/test_bed.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace e2e {
namespace {

UINT ExpectedCodePage()
{
    const char* pszExpected = getenv("VELMORA_EXPECT_ACP");
    if (pszExpected && *pszExpected)
        return static_cast<UINT>(strtoul(pszExpected, nullptr, 10));
    // From the test kit, the machine's own: the launcher must run under it too.
    return testbed::HasLinuxSide() ? 936 : ::GetACP();
}

// GetACP asked inside another process: it takes no argument, so it can be a
// thread's start routine there, and its result is the thread's exit code
// (kernel32 lies at the same address in every process of the prefix).
UINT CodePageOf(DWORD pid)
{
    HANDLE hProcess = ::OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                        PROCESS_VM_WRITE | PROCESS_VM_READ | SYNCHRONIZE,
                                    FALSE, pid);
    if (!hProcess)
        return 0;
    FARPROC pfnFound = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetACP");
    LPTHREAD_START_ROUTINE pfnGetACP = nullptr;
    static_assert(sizeof(pfnFound) == sizeof(pfnGetACP), "two code pointers");
    memcpy(&pfnGetACP, &pfnFound, sizeof(pfnGetACP));
    HANDLE hThread = ::CreateRemoteThread(hProcess, nullptr, 0, pfnGetACP, nullptr, 0, nullptr);
    DWORD nCodePage = 0;
    if (hThread) {
        if (::WaitForSingleObject(hThread, 10000) == WAIT_OBJECT_0)
            ::GetExitCodeThread(hThread, &nCodePage);
        ::CloseHandle(hThread);
    }
    ::CloseHandle(hProcess);
    return nCodePage;
}

TEST(MachineCodePage, TheTestAndTheLauncherItStartsRunUnderTheSuitesCodePage)
{
    EXPECT_EQ(ExpectedCodePage(), ::GetACP());
    Stick stick;
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=none.exe\r\n"));
    Launcher launcher(stick.Exe());
    ASSERT_NE(nullptr, launcher.Window()) << "no window titled " << kTitle;
    EXPECT_EQ(ExpectedCodePage(), CodePageOf(launcher.Pid()));
}

} // namespace
} // namespace e2e
