/* DllTool: a tool that needs DLLs from its own folder, as many tools on a
 * stick do. It imports planted.dll, which lies beside it, and loads
 * tool_plugin.dll from there by its bare name. Each start appends one line to
 * "<its own path>.log":
 *   static=1 dynamic=1 CR LF
 * where dynamic is 0 when the bare name was not found. Without planted.dll
 * beside it, Windows does not start it at all. */
#include <windows.h>

__declspec(dllimport) int PlantedMark(void);

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)hInstance, (void)hPrevInstance, (void)lpCmdLine, (void)nCmdShow;
    HMODULE hPlugin = LoadLibraryW(L"tool_plugin.dll");
    char szLine[32];
    wsprintfA(szLine, "static=%d dynamic=%d\r\n", PlantedMark(), hPlugin ? 1 : 0);

    WCHAR szLog[MAX_PATH + 8];
    DWORD n = GetModuleFileNameW(NULL, szLog, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 1;
    lstrcatW(szLog, L".log");
    HANDLE hLog = CreateFileW(szLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (hLog == INVALID_HANDLE_VALUE)
        return 1;
    DWORD nWritten = 0;
    WriteFile(hLog, szLine, (DWORD)lstrlenA(szLine), &nWritten, NULL);
    CloseHandle(hLog);
    return 0;
}
