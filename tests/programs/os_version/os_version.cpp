// OsVersion: ends with the Windows version GetVersionEx reports to it, as
// major * 100 + minor (1000 for Windows 10 and 11, 602 for what Windows 8.1
// and later tell a program whose manifest does not name them); 1 if it
// reports nothing.
#include "framework/win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!::GetVersionExA(&info))
        return 1;
    return static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
}
