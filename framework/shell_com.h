// AfxInitShellCom and AfxTermShellCom: COM on the thread that hands files and
// links to the shell.
//
// The shell may pass a verb to extensions that are COM objects, so a thread
// initialises COM, apartment-threaded and without OLE 1 DDE, before it calls
// ShellExecute. It is done at the first call, not at start-up: a session in
// which nothing is opened never pays for it. The same apartment serves a
// thread that hands an object to another process (a screen reader asking a
// control for its accessible object).
#pragma once

#include "framework/win32.h"

// Initialises COM on the calling thread at its first call there; later calls
// do nothing. Call it right before ShellExecute, or before handing out a COM
// object. A thread whose COM was set up otherwise already (another
// apartment model) is left as it is.
void AfxInitShellCom();

// Balances AfxInitShellCom on the calling thread, if it initialised COM
// there; called once as the thread ends (the framework's entry does it for
// the user-interface thread).
void AfxTermShellCom();
