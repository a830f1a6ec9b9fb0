/* PlantedDll (planted.dll): a DLL that leaves a mark when it is loaded.
 *
 * Tests copy it beside a program under the name of a DLL that the program,
 * or the system on its behalf, loads, and look for the mark afterwards: on
 * attaching to a process it appends one line to "<its own path>.mark". It
 * exports one function, so that a program can import it too. */
#include <windows.h>

__declspec(dllexport) int PlantedMark(void) { return 1; }

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved)
{
    (void)lpReserved;
    if (dwReason != DLL_PROCESS_ATTACH)
        return TRUE;
    WCHAR szMark[MAX_PATH + 8];
    DWORD n = GetModuleFileNameW(hInstance, szMark, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return TRUE;
    lstrcatW(szMark, L".mark");
    HANDLE hMark = CreateFileW(szMark, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hMark != INVALID_HANDLE_VALUE) {
        DWORD nWritten = 0;
        WriteFile(hMark, "loaded\r\n", 8, &nWritten, NULL);
        CloseHandle(hMark);
    }
    return TRUE;
}
