// CheckFolderDlls: the DLLs that lie in the launcher's folder, each a finding.
//
// Windows looks for a DLL that is not a KnownDLL in a program's own folder
// first, so a DLL beside Velmora.exe and StickCheck.exe may be loaded into
// them, or into any other program started from that folder. A stick meets
// many machines, any of which can write to it: that is how a file that
// nobody put there on purpose comes to run. DLLs in the tools' folders
// belong to the tools and are not looked at.
#pragma once

#include "framework/c_string.h"

struct StickReport;

// Adds one finding to the report for each file named *.dll directly in
// strRoot (E: or E:\tools), in the order of their names.
void CheckFolderDlls(const CString& strRoot, StickReport& report);
