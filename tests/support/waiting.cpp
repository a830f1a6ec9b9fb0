// The tests' message pump and the proof that nothing was started (see waiting.h).
#include "tests/support/waiting.h"

#include "tests/support/e2e_user.h"
#include "tests/support/program_text.h"
#include "tests/support/test_files.h"

#include <string.h>
#include <wchar.h>

namespace {

// The long form of a path, for comparing two names of one file.
std::wstring LongPath(const std::wstring& path)
{
    WCHAR sz[MAX_PATH * 2] = {};
    DWORD n = ::GetLongPathNameW(path.c_str(), sz, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? std::wstring(sz) : path;
}

// The file a running process was made from, or "" once it has gone.
std::wstring ImageOf(DWORD pid)
{
    // Vista and later (the tests need not start on XP); not in the XP headers.
    typedef BOOL(WINAPI * QueryImage)(HANDLE, DWORD, LPWSTR, PDWORD);
    static const QueryImage pQuery = [] {
        FARPROC pfnFound = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW");
        QueryImage pfn = nullptr;
        static_assert(sizeof(pfnFound) == sizeof(pfn), "two code pointers");
        memcpy(&pfn, &pfnFound, sizeof(pfn));
        return pfn;
    }();
    const DWORD kQueryLimitedInformation = 0x1000;
    HANDLE hProcess = pQuery ? ::OpenProcess(kQueryLimitedInformation, FALSE, pid) : nullptr;
    if (!hProcess)
        return std::wstring();
    WCHAR sz[MAX_PATH * 2] = {};
    DWORD n = MAX_PATH * 2;
    std::wstring image = pQuery(hProcess, 0, sz, &n) ? std::wstring(sz, n) : std::wstring();
    ::CloseHandle(hProcess);
    return image;
}

} // namespace

void FwPump(DWORD dwMilliseconds, const FwMessageFilter& filter)
{
    const DWORD dwStart = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (filter && filter(msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (dwMilliseconds)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - dwStart < dwMilliseconds);
}

bool FwPumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs, const FwMessageFilter& filter)
{
    const DWORD dwStart = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - dwStart >= dwTimeoutMs)
            return done();
        FwPump(0, filter);
        // What done() waits for may come without a message (another process's
        // file or window): look again at least every 10 ms.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

std::set<DWORD> StartsOf(const std::string& exePath, DWORD parent)
{
    std::set<DWORD> starts;
    const std::wstring exe = LongPath(Wide(exePath));
    for (DWORD pid : e2e::ChildProcesses(parent)) {
        std::wstring image = ImageOf(pid);
        if (!image.empty() && _wcsicmp(LongPath(image).c_str(), exe.c_str()) == 0)
            starts.insert(pid);
    }
    // After the children: one that ended between the two looks has logged.
    for (const testfiles::ToolRun& run : testfiles::ToolRuns(exePath))
        starts.insert(run.pid);
    return starts;
}

::testing::AssertionResult NothingStarted(const std::vector<std::string>& exePaths, DWORD parent)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool bStarted = false;
    for (const std::string& exe : exePaths) {
        std::set<DWORD> starts = StartsOf(exe, parent);
        if (starts.empty())
            continue;
        if (!bStarted)
            result = ::testing::AssertionFailure();
        bStarted = true;
        result << exe << " was started (process";
        for (DWORD pid : starts)
            result << " " << pid;
        result << ") ";
    }
    return result;
}
