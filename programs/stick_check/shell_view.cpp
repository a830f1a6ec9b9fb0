// What the shell does with a file (see shell_view.h).
#include "programs/stick_check/shell_view.h"

#include "framework/code_page.h"
#include "framework/shell_com.h"

#include <objbase.h>
#include <shlobj.h>
#include <string.h>

namespace {

// The file's extension with its dot, lower case ASCII; "" for none.
CString ExtensionOf(const CString& strFile)
{
    int nSlash = strFile.ReverseFind('\\');
    int nDot = strFile.ReverseFind('.');
    // Without a dot nDot is -1, which is never above nSlash. In E:\v1.2\readme the last dot is at
    // 5 and the last backslash at 7, so the dot belongs to the folder and the file has no
    // extension; a name ending in a dot has none either.
    if (nDot <= nSlash || nDot == strFile.GetLength() - 1)
        return CString();
    CString strExt = strFile.Mid(nDot);
    for (int i = 0; i < strExt.GetLength(); ++i) {
        char ch = strExt[i];
        if (ch >= 'A' && ch <= 'Z')
            strExt.SetAt(i, static_cast<char>(ch - 'A' + 'a'));
    }
    return strExt;
}

BOOL Exists(LPCWSTR pwszPath) { return ::GetFileAttributesW(pwszPath) != INVALID_FILE_ATTRIBUTES; }

// Fills the link fields of open from what the shortcut stores. When COM or the load fails,
// bLinkRead and bTargetExists stay FALSE and the caller leaves the target alone.
void ReadLink(const CString& strLink, ShellOpen& open)
{
    AfxInitShellCom();
    IShellLinkW* pLink = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&pLink))))
        return;
    IPersistFile* pFile = nullptr;
    if (SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)))) {
        if (SUCCEEDED(pFile->Load(CWideText(strLink), STGM_READ))) {
            open.bLinkRead = TRUE;
            WCHAR wszTarget[MAX_PATH + 1] = {};
            WCHAR wszDir[MAX_PATH + 1] = {};
            WCHAR wszArgs[1024] = {};
            WIN32_FIND_DATAW found = {};
            // The target is taken as stored, with no search for one that has moved. Each buffer is
            // zeroed and one character longer than the size passed, so a getter that fills in
            // nothing leaves an empty string.
            pLink->GetPath(wszTarget, MAX_PATH, &found, 0);
            pLink->GetWorkingDirectory(wszDir, MAX_PATH);
            pLink->GetArguments(wszArgs, 1023);
            // Paths as the launcher could use them (a name GBK cannot hold by
            // its short name); the arguments are only shown.
            if (!PathFromWide(wszTarget, open.strTarget))
                open.strTarget = TextFromWide(wszTarget);
            if (!PathFromWide(wszDir, open.strLinkDir))
                open.strLinkDir = TextFromWide(wszDir);
            open.strArguments = TextFromWide(wszArgs);
            // Tested on the UTF-16 path, because strTarget may have lost characters on the way to
            // GBK. A link without a file path has an empty target, which counts as not existing.
            open.bTargetExists = wszTarget[0] != 0 && Exists(wszTarget);
        }
        pFile->Release();
    }
    pLink->Release();
}

// The kind of a file that is not a link.
ShellOpen::Kind KindOf(const CString& strFile, BOOL bFolder, ProgramFault& nFault, CString& strProgram)
{
    nFault = ProgramFault::NONE;
    if (bFolder)
        return ShellOpen::OPENS_FOLDER;
    const CString strExt = ExtensionOf(strFile);
    if (strExt == ".exe" || strExt == ".com") {
        // A fault does not change the kind: a broken .exe is still RUNS_PROGRAM, with the reason
        // in nFault.
        nFault = CheckProgramFile(strFile);
        return ShellOpen::RUNS_PROGRAM;
    }
    if (strExt == ".bat" || strExt == ".cmd")
        return ShellOpen::RUNS_SCRIPT;
    if (strExt.IsEmpty())
        return ShellOpen::NO_EXTENSION;
    // Documents go to the program associated with their type.
    WCHAR wszProgram[MAX_PATH + 1] = {};
    CWideText file(strFile);
    const CString strDir = strFile.Left(strFile.ReverseFind('\\'));
    INT_PTR nResult = reinterpret_cast<INT_PTR>(::FindExecutableW(file, CWideText(strDir), wszProgram));
    // FindExecutable reports success only above 32; 31, for example, means that the type has no
    // association.
    if (nResult <= 32)
        return ShellOpen::NO_PROGRAM;
    if (!PathFromWide(wszProgram, strProgram))
        strProgram = TextFromWide(wszProgram);  // only shown
    return ShellOpen::OPENS_DOCUMENT;
}

} // namespace

// Judges the file by its first 4096 bytes alone, from the outer header inwards, so each test may
// rely on the ones before it. NONE also stands for a file that could not be read.
ProgramFault CheckProgramFile(const CString& strFile)
{
    HANDLE hFile = ::CreateFileW(CWideText(strFile), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return ProgramFault::NONE;  // unreadable here: no claim about it
    BYTE head[4096] = {};
    DWORD nRead = 0;
    BOOL bRead = ::ReadFile(hFile, head, sizeof(head), &nRead, nullptr);
    LARGE_INTEGER size = {};
    ::GetFileSizeEx(hFile, &size);
    ::CloseHandle(hFile);
    if (!bRead)
        return ProgramFault::NONE;
    if (size.QuadPart == 0)
        return ProgramFault::EMPTY;
    const bool bCom = ExtensionOf(strFile) == ".com";
    if (nRead < 2 || head[0] != 'M' || head[1] != 'Z')
        return bCom ? ProgramFault::DOS : ProgramFault::NOT_WINDOWS;  // a .com may be a bare DOS program
    // The offset of the PE header fills bytes 0x3C to 0x3F, so a shorter file has none to read.
    if (nRead < 0x40)
        return ProgramFault::NOT_WINDOWS;
    const DWORD nPe = head[0x3C] | (head[0x3D] << 8) | (head[0x3E] << 16) | (static_cast<DWORD>(head[0x3F]) << 24);
    // 24 bytes are the signature and the 20-byte file header after it. With 4096 bytes read, nPe
    // may be 4072 at most, and the last byte used below, nPe + 23, is 4095. nRead is at least 0x40
    // here, so the subtraction cannot wrap.
    if (nPe == 0 || nPe > nRead - 24 || memcmp(head + nPe, "PE\0\0", 4) != 0)
        return ProgramFault::DOS;
    const WORD nMachine = static_cast<WORD>(head[nPe + 4] | (head[nPe + 5] << 8));
    const WORD nCharacteristics = static_cast<WORD>(head[nPe + 22] | (head[nPe + 23] << 8));
    // Comes before the processor tests, so an x64 DLL is LIBRARY and not ONLY_64_BIT.
    if (!(nCharacteristics & IMAGE_FILE_EXECUTABLE_IMAGE) || (nCharacteristics & IMAGE_FILE_DLL))
        return ProgramFault::LIBRARY;
    if (nMachine == IMAGE_FILE_MACHINE_I386)
        return ProgramFault::NONE;
    // Returned whatever Windows this runs on; whether it matters here is for the caller to decide.
    if (nMachine == IMAGE_FILE_MACHINE_AMD64)
        return ProgramFault::ONLY_64_BIT;
    return ProgramFault::OTHER_CPU;
}

ShellOpen WhatTheShellDoes(const CString& strFile, BOOL bFolder)
{
    ShellOpen open;
    if (!bFolder && ExtensionOf(strFile) == ".lnk") {
        // The shell resolves a shortcut inside ShellExecute and starts its
        // target with the link's own working directory.
        open.nKind = ShellOpen::FOLLOWS_LINK;
        ReadLink(strFile, open);
        // Without an existing target, nTargetKind and nFault keep their defaults and say nothing
        // about the link.
        if (open.bTargetExists) {
            const DWORD nAttributes = ::GetFileAttributesW(CWideText(open.strTarget));
            // Dropped afterwards: for a link, open.strProgram stays empty even when its target is
            // a document.
            CString strProgram;
            open.nTargetKind = KindOf(open.strTarget, (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                      open.nFault, strProgram);
        }
        return open;
    }
    open.nKind = KindOf(strFile, bFolder, open.nFault, open.strProgram);
    return open;
}

BOOL RunningUnderWow64()
{
    BOOL bWow64 = FALSE;
    // A failed query counts as not running under WOW64.
    return ::IsWow64Process(::GetCurrentProcess(), &bWow64) && bWow64;
}
