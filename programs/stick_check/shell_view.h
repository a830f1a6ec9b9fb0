// What the Windows shell does with the file a click hands it ("Open", the
// launcher's working directory), worked out without opening anything:
//   ShellOpen, WhatTheShellDoes   programs, scripts, documents, folders, links
//   ProgramFault, CheckProgramFile  whether a program file is one Windows runs
//   RunningUnderWow64             whether this 32-bit program runs on 64-bit Windows
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// Why Windows will not run a program file.
enum class ProgramFault
{
    NONE,
    EMPTY,         // 0 bytes
    NOT_WINDOWS,   // no Windows program at all (text, a picture, a cut copy)
    DOS,           // a 16-bit DOS program: 64-bit Windows has nothing to run it
    LIBRARY,       // a DLL or other image that is not a program
    OTHER_CPU,     // built for a processor that neither x86 nor x64 Windows runs
    ONLY_64_BIT,   // an x64 program: 32-bit Windows cannot run it
};
ProgramFault CheckProgramFile(const CString& strFile);

struct ShellOpen
{
    enum Kind
    {
        RUNS_PROGRAM,     // .exe, .com: started directly
        RUNS_SCRIPT,      // .bat, .cmd: started by the command interpreter
        OPENS_FOLDER,     // shown in the file browser
        OPENS_DOCUMENT,   // opened by strProgram, the program of its type
        NO_PROGRAM,       // no program is associated with its type
        NO_EXTENSION,     // Windows asks which program should open it
        FOLLOWS_LINK,     // a shortcut: its target is started
    };
    Kind nKind = RUNS_PROGRAM;
    ProgramFault nFault = ProgramFault::NONE;  // RUNS_PROGRAM, or a link's target program
    CString strProgram;     // OPENS_DOCUMENT: the program that opens it
    // FOLLOWS_LINK:
    CString strTarget;      // the target, environment variables expanded ("" when the link has none)
    CString strArguments;   // the arguments the link passes
    CString strLinkDir;     // its working directory ("" when it names none)
    BOOL bLinkRead = FALSE; // the link could be read at all
    BOOL bTargetExists = FALSE;
    Kind nTargetKind = RUNS_PROGRAM;  // what the shell does with the target
};

// bFolder: the file is a folder. The document's program is looked up on
// this machine.
ShellOpen WhatTheShellDoes(const CString& strFile, BOOL bFolder);

BOOL RunningUnderWow64();
