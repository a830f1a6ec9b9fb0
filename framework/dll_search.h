// Where the programs let Windows look for the DLLs loaded into them.
//   NarrowDllSearch   this process's DLL search narrowed to the system folder
//
// The programs run from a stick that any machine can write to, and Windows
// looks for a DLL that is not a KnownDLL in the program's own folder before
// the system folder: a file dropped beside the program would run inside it.
// Our own loads name full paths (system_library.h), but DLLs of the system
// load others by bare name (the theme library, the crypto provider the stack
// protector's seeding uses, whatever the shell needs to open a file). A
// program that ships on the stick runs NarrowDllSearch before anything else
// of its own or of the runtimes, through framework/shipped_program.h.
#pragma once

#include "framework/win32.h"

// Narrows the search of every later load by name in this process, our own
// and the system's, as far as this Windows allows, and lets SearchPath look
// in the current folder only after the system's folders. TRUE when a DLL is
// now taken from the system folder alone (Windows 8 and later, and Vista
// and 7 with the update that adds SetDefaultDllDirectories); FALSE when only
// the current folder could be left out (XP, and Vista and 7 without it),
// where the program's own folder still comes first.
//
// SetDefaultDllDirectories and SetSearchPathMode change this process only:
// a program it starts searches as when started from Explorer. Where only
// the DLL directory can be set, Windows may also hand it to the first DLL
// path of a process this one creates, whose own imports are then not looked
// for in its current folder; its own folder, which is the current folder of
// a tool the launcher starts, still comes first.
BOOL NarrowDllSearch();
