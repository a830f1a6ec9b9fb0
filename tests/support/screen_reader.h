// What a screen reader is told of a window, asked through Active
// Accessibility as any client asks, from this process or from another one:
//   ScreenReaderThread  COM on the calling thread (apartment-threaded) while it lives
//   Heard, Hear         the client object of a window: its name, description,
//                       help, role, state, default action and window
//   DoDefaultAction     that object's default action, done
//   AccessibleChild     the VARIANT that names a child (CHILDID_SELF: the object)
//   ClientObjectOf      the client object of a window, as a client holds it
// Texts come as program text (GBK), converted from UTF-16 with code page 936.
#pragma once

#include "framework/win32.h"

#include <oleacc.h>

#include <string>

class ScreenReaderThread
{
public:
    ScreenReaderThread();
    ~ScreenReaderThread();
    ScreenReaderThread(const ScreenReaderThread&) = delete;
    ScreenReaderThread& operator=(const ScreenReaderThread&) = delete;

private:
    bool m_bInitialised;
};

struct Heard
{
    HRESULT hrObject = E_FAIL;  // AccessibleObjectFromWindow
    HRESULT hrName = E_FAIL;
    std::string name;
    HRESULT hrDescription = E_FAIL;
    std::string description;
    HRESULT hrHelp = E_FAIL;  // what UI Automation gives as the help text
    std::string help;
    LONG nRole = -1;
    LONG nState = 0;
    HRESULT hrDefaultAction = E_FAIL;
    std::string defaultAction;
    HWND hWnd = nullptr;  // WindowFromAccessibleObject of the object
};

// The object of hWnd for OBJID_CLIENT (CHILDID_SELF), as a screen reader
// reads it when the window gets the focus.
Heard Hear(HWND hWnd);

// accDoDefaultAction on the client object of hWnd.
HRESULT DoDefaultAction(HWND hWnd);

// The VARIANT that names child nId of an object (CHILDID_SELF: the object itself).
VARIANT AccessibleChild(LONG nId);

// The object of hWnd for OBJID_CLIENT, with a reference the caller releases;
// null, with AccessibleObjectFromWindow's result in *phr if asked, when there is none.
IAccessible* ClientObjectOf(HWND hWnd, HRESULT* phr = nullptr);
