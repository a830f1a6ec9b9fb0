// Marker: records how the shell started it, then exits.
//
// Appends one line to "<full path of this exe>.log":
//   <process id> TAB <working directory> TAB <command line> CR LF
// The line is written with one WriteFile call on a handle opened for
// appending, so concurrent starts never interleave within a line.
//
// With "--idle-after=MS" among its arguments it is a slow window program:
// it writes its line only after MS milliseconds, then waits for input (reads
// an empty message queue) for a moment before it exits, which is when a
// caller waiting for it to be ready goes on.
#include "framework/win32.h"
#include "framework/code_page.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const wchar_t* pszIdle = wcsstr(::GetCommandLineW(), L"--idle-after=");
    if (pszIdle)
        ::Sleep(static_cast<DWORD>(_wtoi(pszIdle + wcslen(L"--idle-after="))));

    // Read wide and written as program text (GBK), so that the log says the
    // same on a machine of any code page.
    WCHAR szExe[MAX_PATH + 1] = {};
    DWORD nExe = ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    if (nExe == 0 || nExe >= MAX_PATH)
        return 1;
    std::wstring strLog = std::wstring(szExe) + L".log";

    WCHAR szDir[MAX_PATH + 1] = {};
    DWORD nDir = ::GetCurrentDirectoryW(MAX_PATH, szDir);
    if (nDir == 0 || nDir >= MAX_PATH)
        szDir[0] = L'\0';

    CString strDir = TextFromWide(szDir);
    CString strCmd = TextFromWide(::GetCommandLineW());
    size_t nLine = strDir.GetLength() + strCmd.GetLength() + 32;
    char* pszLine = new char[nLine];
    int n = snprintf(pszLine, nLine, "%lu\t%s\t%s\r\n",
                     static_cast<unsigned long>(::GetCurrentProcessId()), static_cast<LPCSTR>(strDir),
                     static_cast<LPCSTR>(strCmd));

    // Another start may hold the log for a moment: retry briefly.
    HANDLE hLog = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 50 && hLog == INVALID_HANDLE_VALUE; ++attempt) {
        hLog = ::CreateFileW(strLog.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hLog == INVALID_HANDLE_VALUE)
            ::Sleep(20);
    }
    int rc = 1;
    if (hLog != INVALID_HANDLE_VALUE) {
        DWORD nWritten = 0;
        if (n > 0 && ::WriteFile(hLog, pszLine, static_cast<DWORD>(n), &nWritten, nullptr) &&
            nWritten == static_cast<DWORD>(n))
            rc = 0;
        ::CloseHandle(hLog);
    }
    delete[] pszLine;

    if (pszIdle) {
        DWORD dwStart = ::GetTickCount();
        MSG msg;
        while (::GetTickCount() - dwStart < 500) {
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
            ::Sleep(10);
        }
    }
    return rc;
}
