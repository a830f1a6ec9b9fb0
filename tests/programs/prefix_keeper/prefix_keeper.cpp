// PrefixKeeper: the first program of a suite's Wine session, running until
// the suite ends its prefix's server (tools/test.sh).
//   PrefixKeeper.exe READY-FILE
// makes READY-FILE once the session is up, then waits.
//
// Wine starts its server and the system's background processes (services,
// and the drivers and services they start; the desktop's explorer with the
// first call that needs the desktop) from the first program of a session,
// and they inherit that program's output. Started by a test, they would hold
// the test's output open, and CTest would wait for them to shut down, seconds
// after the test itself ended. Started by the keeper, whose output goes to
// the suite's folder, they hold nothing of any test's.
#include "framework/win32.h"

#include <shellapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs || nArgs != 2)
        return 2;
    // Returns once the desktop's process has made the desktop window.
    ::GetDesktopWindow();
    HANDLE hReady = ::CreateFileW(ppArgs[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
    if (hReady == INVALID_HANDLE_VALUE)
        return 1;
    ::CloseHandle(hReady);
    ::Sleep(INFINITE);
    return 0;
}
