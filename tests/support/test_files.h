// Files and folders for tests, made and read through Win32 so that GBK
// paths behave as in the program, and the log the marker-like tools write:
//   testfiles::Exists, ParentDir, MakeDirs, RemoveTree, WriteBytes, ReadBytes
//   testfiles::MakeShortcut
//   testfiles::ToolRun, ToolRuns, WaitForToolRuns
// A tool's log is "<its own path>.log", one line per start:
//   <process id> TAB <working directory> TAB <command line> CR LF
#pragma once

#include "framework/win32.h"

#include <string>
#include <vector>

namespace testfiles {

bool Exists(const std::string& path);
// What comes before the last backslash of path (empty when there is none),
// found by characters: a GBK trail byte may be 0x5C.
std::string ParentDir(const std::string& path);
// Makes every missing level; whether path is a folder afterwards.
bool MakeDirs(const std::string& path);
// Files and folders below path, then path itself; nothing if it is missing.
void RemoveTree(const std::string& path);
// Writes the file whole, making its folder first.
bool WriteBytes(const std::string& path, const std::string& bytes);
// The whole file, or an empty string; readable while its writer has it open.
std::string ReadBytes(const std::string& path);
// A shortcut file at linkPath to target, with the working directory (none
// when empty), made by the shell's own link object.
bool MakeShortcut(const std::string& linkPath, const std::string& target, const std::string& workDir);

// One start of a marker-like tool, from its log.
struct ToolRun
{
    DWORD pid = 0;
    std::string dir;      // working directory
    std::string cmdLine;  // full command line
    // What follows the program on the command line, spaces trimmed.
    std::string Arguments() const;
};
// The complete lines of the log of the tool at toolPath.
std::vector<ToolRun> ToolRuns(const std::string& toolPath);
// Waits until the log holds at least n runs, at most timeoutMs; gives the
// runs seen.
std::vector<ToolRun> WaitForToolRuns(const std::string& toolPath, size_t n,
                                     DWORD timeoutMs = 15000);

} // namespace testfiles
