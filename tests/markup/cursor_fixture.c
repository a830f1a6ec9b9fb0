/* A module that only carries cursor 106: tests put it where the label looks
   for the Windows help program, so that links get a real hand cursor. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved)
{
    (void)hInstance;
    (void)dwReason;
    (void)pReserved;
    return TRUE;
}
