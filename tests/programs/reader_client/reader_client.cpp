// ReaderClient: a screen reader in a process of its own, for activations
// made at the same moment from several processes.
//
//   ReaderClient.exe HWND READY GO
//
// Takes the accessible object of window HWND (hexadecimal) for its client
// area, sets the named event READY, waits for the named event GO (at most
// ten seconds), then does the object's default action. The exit code is 0
// when the action was accepted (S_OK), 1 when it was refused, 2 when there
// was no object or no event.
#include "framework/win32.h"

#include <oleacc.h>
#include <stdlib.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argc != 4)
        return 2;
    HWND hWnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(strtoul(__argv[1], nullptr, 16)));
    HANDLE hReady = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, __argv[2]);
    HANDLE hGo = ::OpenEventA(SYNCHRONIZE, FALSE, __argv[3]);
    if (!hReady || !hGo || FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 2;
    IAccessible* pAccessible = nullptr;
    ::AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                 reinterpret_cast<void**>(&pAccessible));
    ::SetEvent(hReady);
    if (!pAccessible)
        return 2;
    int nExit = 2;
    if (::WaitForSingleObject(hGo, 10000) == WAIT_OBJECT_0) {
        VARIANT self;
        ::VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        nExit = pAccessible->accDoDefaultAction(self) == S_OK ? 0 : 1;
    }
    pAccessible->Release();
    ::CoUninitialize();
    return nExit;
}
