/* Stands in for the Windows help program as the source of the hand cursor:
   a module with nothing but cursor 106, so that a test can tell the cursor
   the buttons show from the standard arrow. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved)
{
    (void)hInstance;
    (void)dwReason;
    (void)pReserved;
    return TRUE;
}
