// Waiter: a tool that keeps running after it was started, so that a test can
// see it outlive the launcher. Like the marker tool it appends
//   <process id> TAB <working directory> TAB <command line> CR LF
// to "<its own path>.log", then waits until the event VelmoraE2eWaiterStop
// is set, at most two minutes.
#include "framework/win32.h"
#include "framework/code_page.h"

#include <stdio.h>
#include <string.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HANDLE hStop = ::CreateEventW(nullptr, TRUE, FALSE, L"VelmoraE2eWaiterStop");

    // As the marker tool: read wide, logged as program text.
    WCHAR szExe[MAX_PATH + 1] = {};
    DWORD nExe = ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    if (nExe == 0 || nExe >= MAX_PATH)
        return 1;
    std::wstring strLog = std::wstring(szExe) + L".log";
    WCHAR szDir[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryW(MAX_PATH, szDir);

    char szLine[2048] = {};
    int n = snprintf(szLine, sizeof(szLine), "%lu\t%s\t%s\r\n",
                     static_cast<unsigned long>(::GetCurrentProcessId()),
                     static_cast<LPCSTR>(TextFromWide(szDir)),
                     static_cast<LPCSTR>(TextFromWide(::GetCommandLineW())));
    if (n < 0 || n >= static_cast<int>(sizeof(szLine)))
        n = static_cast<int>(strlen(szLine));
    HANDLE hLog = ::CreateFileW(strLog.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hLog != INVALID_HANDLE_VALUE) {
        DWORD nWritten = 0;
        ::WriteFile(hLog, szLine, static_cast<DWORD>(n), &nWritten, nullptr);
        ::CloseHandle(hLog);
    }

    if (hStop) {
        ::WaitForSingleObject(hStop, 120000);
        ::CloseHandle(hStop);
    }
    return 0;
}
