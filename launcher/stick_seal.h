// The stick's seal: the sums of what the stick held when it was prepared,
// written by StickCheck --seal and checked by the launcher before it hands a
// stick tool to the shell, so that a file a guest machine changed (a file
// infector appends or inserts its code and keeps the program working) is
// not started unnoticed:
//   SealFilePath      驱动和软件\seal.sha256, beside setup.ini
//   IsSealedKind      the kinds of file sealed in a tool's folder tree
//   SealEntry         one sealed file: its path below the launcher's folder, size, sum
//   StickSeal         the seal file read once, by the one parser of it
//   SealText          the file's text for a list of entries
//   SealScope, ScopeOfStickFile   which files a click on a stick file depends on
//   SealDifference, CompareWithSeal  whether they are what was sealed
//   SealHold          the files a check found as sealed, kept from change
//                     until the shell has them
//   CollectScopeFiles the files a seal records for a scope
//
// The file is in the format of sha256sum (one "<64 hex digits>  <path>"
// line per file), so that it can be checked with standard tools: run
// "sha256sum -c 驱动和软件/seal.sha256" in the launcher's folder. Paths are
// relative to the launcher's folder, with forward slashes (which Windows
// takes as well, and which sha256sum needs on Linux), in UTF-8: a stick's
// FAT names are UTF-16, Linux shows them in UTF-8, and a name in the tree of
// a tool may hold characters that GBK lacks. Comment lines (which sha256sum
// skips) carry what it does not: the first line names the format, one line
// the time of sealing, a "# size N" line before each sum its file's size,
// and the last line the number of files, so that a seal cut short is known
// as such and not read as a smaller one.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"
#include "launcher/file_sum.h"

#include <string>
#include <vector>

extern const char SEAL_FILE_NAME[];  // "seal.sha256"

// 驱动和软件\seal.sha256 beside the program.
CString SealFilePath(const CString& strProgramDir);

// Whether a file of this name is of a kind that the seal covers in a
// tool's folder tree: what Windows runs or loads as code when a program,
// the shell or a script host is handed it (see the list in the source).
// Other files (settings, logs, data a tool writes) never trip the seal.
BOOL IsSealedKind(const std::wstring& strName);

struct SealEntry
{
    std::wstring strPath;  // below the launcher's folder, backslashes: 驱动和软件\setup.ini
    FileSum sum;
};

class StickSeal
{
public:
    enum State { ABSENT, READ, UNREADABLE };

    // Reads the seal of the stick whose launcher sits in strProgramDir.
    State Load(const CString& strProgramDir);
    // The same from the file's bytes (Load's parse).
    State Parse(const std::string& bytes);

    State GetState() const { return m_nState; }
    // UNREADABLE: why, as a sentence of program text.
    const std::string& Why() const { return m_strWhy; }
    // When it was sealed, as written in it (UTC).
    const std::string& SealedAt() const { return m_strSealedAt; }
    const std::vector<SealEntry>& Entries() const { return m_entries; }
    // The entry of a path below the launcher's folder (case does not
    // matter, as on the stick's file system), or null.
    const SealEntry* Find(const std::wstring& strPath) const;

private:
    State m_nState = ABSENT;
    std::string m_strWhy;
    std::string m_strSealedAt;
    std::vector<SealEntry> m_entries;
    std::vector<std::wstring> m_keys;  // each entry's path in capitals, for Find
};

// The seal file's text (UTF-8) for the entries, sealed at the given time
// ("2027-01-04 21:50:00 UTC").
std::string SealText(const std::vector<SealEntry>& entries, const std::string& strSealedAt);

// What a click on a file of the stick depends on: the files that must be
// sealed and unchanged, and the folders whose files of the sealed kinds
// must all be sealed and unchanged (a program loads its DLLs and runs its
// helpers from its own folder tree).
struct SealScope
{
    std::vector<std::wstring> files;  // below the launcher's folder
    std::vector<std::wstring> trees;  // the same; L"" is the launcher's folder itself
    // A file the click depends on that lies outside the launcher's folder
    // (a Path with ..\ in it): it cannot be sealed; empty when none.
    std::wstring strOutside;
};

// For the file (or folder) strFile that a click hands the shell, below
// strProgramDir: setup.ini, the file itself, the target of a shortcut when
// that is on the stick, and the folder trees of the file and the target. A
// folder (the file, or the target) gives only its own tree: it is shown.
SealScope ScopeOfStickFile(const CString& strProgramDir, const CString& strFile);

// The files of the scope as a seal records them: its files that exist and
// the files of the sealed kinds in its trees, each once, in order.
std::vector<std::wstring> CollectScopeFiles(const CString& strProgramDir, const SealScope& scope);

struct SealDifference
{
    enum Kind
    {
        CHANGED,     // its size or sum is not the sealed one
        MISSING,     // sealed, and not there any more
        UNSEALED,    // there, and not in the seal (added since)
        UNREADABLE,  // there, and cannot be read (nError says why)
    };
    Kind nKind = CHANGED;
    std::wstring strPath;  // below the launcher's folder
    DWORD nError = 0;
};

// The files of the sealed kinds that a check summed, kept open (reading
// shared, writing, renaming and deleting not) until Release or the end of
// the object: so the file the shell then starts, and the programs of its
// folder it loads meanwhile, are the ones checked. Documents are not kept,
// so that the program the shell opens one with may write it.
class SealHold
{
public:
    SealHold() = default;
    ~SealHold() { Release(); }
    SealHold(const SealHold&) = delete;
    SealHold& operator=(const SealHold&) = delete;

    void Keep(HANDLE hFile) { m_files.push_back(hFile); }
    void Release();

private:
    std::vector<HANDLE> m_files;
};

// What happened to the file, as the launcher's box and StickCheck say it
// ("内容变了", "不见了", ...).
LPCSTR SealDifferenceText(SealDifference::Kind nKind);

// Every difference between the seal and the scope's files on the stick,
// each file read once. Empty when everything is as sealed. With pHold, the
// files of the sealed kinds stay open in it as they were read.
std::vector<SealDifference> CompareWithSeal(const StickSeal& seal, const CString& strProgramDir,
                                            const SealScope& scope, SealHold* pHold = nullptr);

// The launcher's folder as a path for the wide calls (E: gives E:\ for a
// path below it), and a path below it.
std::wstring StickPath(const CString& strProgramDir, const std::wstring& strRelative);
// A relative path as the seal and the report show it: forward slashes, UTF-8.
std::string SealPathText(const std::wstring& strRelative);
