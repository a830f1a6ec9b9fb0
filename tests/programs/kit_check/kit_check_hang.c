/* KitCheckHang: a test that never ends, with a child process that never
 * ends either (see CMakeLists.txt). The child counts up in
 * "<its own path>.heartbeat" ten times a second, so that whoever checks can
 * see that it stopped with the test. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

static int Child(void)
{
    WCHAR path[MAX_PATH + 16];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 1;
    lstrcatW(path, L".heartbeat");
    for (unsigned beat = 0;; ++beat) {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            char text[16];
            DWORD nWritten = 0;
            int len = sprintf(text, "%u\n", beat);
            WriteFile(h, text, (DWORD)len, &nWritten, NULL);
            CloseHandle(h);
        }
        Sleep(100);
    }
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--child") == 0)
        return Child();
    printf("[==========] Running 1 test from 1 test suite.\n");
    printf("[ RUN      ] KitCheck.Hangs\n");
    fflush(stdout);
    WCHAR self[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        WCHAR cmd[MAX_PATH + 16];
        STARTUPINFOW si;
        PROCESS_INFORMATION pi;
        memset(&si, 0, sizeof(si));
        si.cb = sizeof(si);
        wsprintfW(cmd, L"\"%s\" --child", self);
        if (CreateProcessW(self, cmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    Sleep(INFINITE);
    return 0;
}
