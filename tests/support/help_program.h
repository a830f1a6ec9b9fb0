// A module in place of the Windows help program (WINDOWS\winhlp32.exe),
// whose cursor 106 the buttons and the label's links show, for as long as
// the object lives; everything is put back when it goes.
//
// Wine would load its built-in copy whatever file lies there, so a DLL
// override in the registry makes it load the file: for every program, or,
// given a program's file name, for that program only (Wine takes
// WINEDLLOVERRIDES from its own host environment, not from the environment
// a Windows parent passes, so a started program's override is its registry
// entry).
//
// Windows protects its own help program (a system file, writable by
// TrustedInstaller alone from Vista on): a test that needs the stand-in
// starts with HELP_PROGRAM_STAND_IN_NEEDS_WINE() and is skipped there.
#pragma once

#include "framework/win32.h"
#include "tests/support/test_bed.h"

#define HELP_PROGRAM_STAND_IN_NEEDS_WINE()                                                          \
    TESTBED_NEEDS_WINE("the test puts a help program of its own in place of the system's "          \
                       "winhlp32.exe, which Windows protects")

#include <string>

class HelpProgramStandIn
{
public:
    explicit HelpProgramStandIn(const std::string& modulePath, const char* pszForProgram = nullptr);
    ~HelpProgramStandIn();
    HelpProgramStandIn(const HelpProgramStandIn&) = delete;
    HelpProgramStandIn& operator=(const HelpProgramStandIn&) = delete;

    // Whether the file and the override are both in place.
    bool Installed() const { return m_bInstalled && m_bOverride; }
    // The stand-in's full path.
    const std::string& Path() const { return m_strTarget; }

private:
    std::string m_strTarget;
    std::string m_strBackup;
    std::string m_strAppKey;  // the program's own key, removed afterwards; or ""
    bool m_bMoved = false;
    bool m_bInstalled = false;
    bool m_bOverride = false;
    HKEY m_hKey = nullptr;
};
