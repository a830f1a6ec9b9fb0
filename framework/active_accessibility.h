// Active Accessibility, the interface screen readers use on every Windows
// from XP SP3 to 11 (and, through its bridge, UI Automation clients):
//   AfxCreateStdAccessibleObject  the system's standard object of a window
//   AfxLresultFromObject          the answer to WM_GETOBJECT that hands an
//                                 object to the client that asked
//
// Both live in oleacc.dll, which is no KnownDLL: it is loaded at the first
// call, by its full path in the system folder (LoadSystemLibrary), and kept
// for the life of the process, since the objects made with it may be held
// by a client for as long as it likes. A program nobody reads never loads it.
#pragma once

#include "framework/win32.h"

#include <oleacc.h>

// CreateStdAccessibleObject; E_NOTIMPL when oleacc.dll cannot be loaded.
HRESULT AfxCreateStdAccessibleObject(HWND hWnd, LONG idObject, REFIID riid, void** ppvObject);

// LresultFromObject; 0 (the window has no object of its own to give) when
// oleacc.dll cannot be loaded.
LRESULT AfxLresultFromObject(REFIID riid, WPARAM wParam, IUnknown* pUnknown);
