// FixEncoding (see encoding_fix.h).
#include "programs/stick_check/encoding_fix.h"

#include "framework/code_page.h"
#include "launcher/profile_file.h"
#include "programs/stick_check/setup_text.h"
#include "programs/stick_check/stick_report.h"

#include <wctype.h>

#include <algorithm>

namespace {

// The name goes into the messages of FixEncoding. Both byte orders of UTF-16 share one name, and
// Ansi leaves the switch for the GBK at the end.
LPCSTR EncodingName(SetupEncoding nEncoding)
{
    switch (nEncoding) {
    case SetupEncoding::Utf8Bom: return "带 BOM 的 UTF-8";
    case SetupEncoding::Utf8: return "UTF-8";
    case SetupEncoding::Utf16Le:
    case SetupEncoding::Utf16Be: return "UTF-16";
    case SetupEncoding::Ansi: break;
    }
    return "GBK";
}

// Writes bytes to a new file in the folder; its name in strTemp.
BOOL WriteTempBeside(const CString& strFolder, const std::string& bytes, CString& strTemp, DWORD* pnError)
{
    WCHAR wszTemp[MAX_PATH + 1] = {};
    if (!::GetTempFileNameW(CWideText(strFolder), L"stk", 0, wszTemp)) {
        *pnError = ::GetLastError();
        return FALSE;
    }
    PathFromWide(wszTemp, strTemp);  // in the folder of setup.ini, which is program text
    HANDLE hFile = ::CreateFileW(wszTemp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    BOOL bOk = hFile != INVALID_HANDLE_VALUE;
    if (!bOk)
        *pnError = ::GetLastError();
    bOk = bOk && WriteAllAndFlush(hFile, bytes, pnError);
    if (hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(hFile);
    if (!bOk)
        ::DeleteFileW(wszTemp);
    return bOk;
}

// Any failed lookup counts as not there, whatever its reason, so a drive that has been pulled out
// makes all the files look gone. A folder of that name counts as there.
BOOL ThereW(LPCWSTR pwsz) { return ::GetFileAttributesW(pwsz) != INVALID_FILE_ATTRIBUTES; }

// Whether a name is one GetTempFileName gives with our prefix: stk, one to
// four hexadecimal digits, .tmp.
bool IsOurTempName(const std::wstring& name)
{
    if (name.size() < 8 || name.size() > 11 || _wcsnicmp(name.c_str(), L"stk", 3) != 0 ||
        _wcsicmp(name.c_str() + name.size() - 4, L".tmp") != 0)
        return false;
    for (size_t i = 3; i + 4 < name.size(); ++i)
        if (!iswxdigit(name[i]))
            return false;
    return true;
}

// Reads setup.ini whole. A replace under way (another run's, an editor's
// save) holds the file for a moment without sharing it: try again for
// about a second.
BOOL ReadSetupBytes(LPCSTR pszSetup, std::string& bytes, DWORD* pnError, ULONGLONG* pnSize)
{
    for (int nTry = 0;; ++nTry) {
        if (ReadFileBytes(pszSetup, SETUP_MAX_BYTES, bytes, pnError, pnSize))
            return TRUE;
        if ((*pnError != ERROR_SHARING_VIOLATION && *pnError != ERROR_LOCK_VIOLATION) || nTry == 20)
            return FALSE;
        ::Sleep(50);
    }
}

// A value as the reader takes it: blanks and one pair of quotes off.
std::wstring ValueOfLine(const std::wstring& after)
{
    const size_t a = after.find_first_not_of(L" \t");
    const size_t b = after.find_last_not_of(L" \t");
    return a == std::wstring::npos ? std::wstring() : ProfileFile::Unquoted(after.substr(a, b - a + 1));
}

} // namespace

BOOL WriteAllAndFlush(HANDLE hFile, const std::string& bytes, DWORD* pnError)
{
    BOOL bOk = TRUE;
    for (size_t nDone = 0; bOk && nDone < bytes.size();) {
        DWORD nWritten = 0;
        bOk = ::WriteFile(hFile, bytes.data() + nDone, static_cast<DWORD>(bytes.size() - nDone), &nWritten,
                          nullptr) && nWritten > 0;
        nDone += nWritten;
    }
    bOk = bOk && ::FlushFileBuffers(hFile);
    if (!bOk)
        *pnError = ::GetLastError();
    return bOk;
}

bool RefusedAsHeld(DWORD nError)
{
    return nError == ERROR_ACCESS_DENIED || nError == ERROR_SHARING_VIOLATION || nError == ERROR_LOCK_VIOLATION;
}

BOOL MoveOverInOneStep(LPCWSTR pwszFrom, LPCWSTR pwszTo, DWORD& nError)
{
    for (int nTry = 0; nTry < 20; ++nTry) {
        if (nTry > 0)
            ::Sleep(50);
        if (::MoveFileExW(pwszFrom, pwszTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            nError = ERROR_SUCCESS;
            return TRUE;
        }
        nError = ::GetLastError();
        if (!RefusedAsHeld(nError))
            break;
    }
    return FALSE;
}

BackupFound WhatBackupIs(const CString& strBackup, const CString& strSetup, const std::string& setupBytes)
{
    // The backup first: a run puts its new text in place before it lets go
    // of the backup, so a backup that can be read beside an unchanged
    // setup.ini is no run's at work.
    std::string bytes, now;
    DWORD nError = 0;
    if (!ReadFileBytes(strBackup, SETUP_MAX_BYTES, bytes, &nError))
        return nError == ERROR_SHARING_VIOLATION ? BackupFound::IN_USE : BackupFound::OTHER;
    if (!ReadSetupBytes(strSetup, now, &nError, nullptr) || now != setupBytes)
        return BackupFound::SETUP_CHANGED;
    // A run stopped while it copied leaves the beginning of the original,
    // which is still whole in setup.ini.
    return bytes.size() <= now.size() && now.compare(0, bytes.size(), bytes) == 0 ? BackupFound::COPY_OF_SETUP
                                                                                  : BackupFound::OTHER;
}

std::string BackupTakenMessage(BackupFound nFound, LPCSTR pszSetup, LPCSTR pszBackup)
{
    switch (nFound) {
    case BackupFound::IN_USE:
        return Say("另一个 StickCheck --fix-encoding 正在改写 %s（它正占用着 %s），这一次没有改写；"
                   "请等它做完，再看它的结果。", pszSetup, pszBackup);
    case BackupFound::SETUP_CHANGED:
        return Say("%s 已经存在，而 %s 刚刚被改动了（可能是另一个 StickCheck --fix-encoding 刚把它改存好，原件在 %s 里），"
                   "这一次没有改写；请再运行一次 StickCheck，看它现在的样子。", pszBackup, pszSetup, pszBackup);
    case BackupFound::COPY_OF_SETUP:
        return Say("%s 已经存在，没有改写：它和 %s 的内容相同（或只是它的开头），是一次没有做完的 --fix-encoding "
                   "留下的副本，%s 没有被改过；请删掉 %s，再运行 StickCheck --fix-encoding。",
                   pszBackup, pszSetup, pszSetup, pszBackup);
    case BackupFound::OTHER:
        break;
    }
    return Say("%s 已经存在，没有改写：它可能是更早的原件；请先把它移走。", pszBackup);
}

std::vector<CString> LeftoverTempFiles(const CString& strFolder)
{
    std::vector<CString> files;
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW(CWideText(strFolder + "\\stk*.tmp"), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return files;
    do {
        CString strName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsOurTempName(found.cFileName) &&
            PathFromWide(found.cFileName, strName))
            files.push_back(strFolder + "\\" + strName);
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    std::sort(files.begin(), files.end(),
              [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return files;
}

std::string MoveFailureMessage(const MoveFailure& f, LPCSTR pszSetup, LPCSTR pszBackup, LPCSTR pszTemp)
{
    std::string strLeft;
    if (!f.bSetupThere) {
        // The move is one step and cannot leave this; a stick pulled out can.
        strLeft = Say("%s 现在不见了，原件保存在 %s 里；请检查盘是否还插着，再把 %s 改名为 setup.ini"
                      "（在命令提示符里运行 ren \"%s\" setup.ini）。", pszSetup, pszBackup, pszBackup, pszBackup);
    } else {
        strLeft = Say("%s 还是原来的样子，没有改写；", pszSetup);
        strLeft += RefusedAsHeld(f.nMoveError)
                       ? "请关掉正打开着它的程序（或去掉盘的写保护）再试。"
                       : "请再试一次。";
        if (f.bBackupLeft)
            strLeft += Say("%s 是它的副本，可以删掉。", pszBackup);
    }
    if (f.bTempLeft)
        strLeft += Say("%s 是没有放进去的新文本，可以删掉。", pszTemp);
    return Say("不能把改好的文本放到 %s 的位置（%s）。%s", pszSetup, SystemMessage(f.nMoveError).c_str(),
               strLeft.c_str());
}

// Our own advice comes first with the system's words in brackets after it; an error without advice
// here gives the system's words alone.
std::string WriteFailureReason(DWORD nError)
{
    std::string strOurs;
    switch (nError) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        strOurs = "盘已经满了，请先腾出一些空间";
        break;
    case ERROR_WRITE_PROTECT:
        strOurs = "盘有写保护，请打开盘上的写保护开关";
        break;
    case ERROR_ACCESS_DENIED:
        strOurs = "没有在这个文件夹里写文件的权限（盘或文件夹可能是只读的）";
        break;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        strOurs = "路径太长，请把盘上的文件夹放到短一些的路径下";
        break;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
        strOurs = "盘不在了，请检查它是否还插着";
        break;
    default:
        break;
    }
    const std::string strSaid = SystemMessage(nError);
    return strOurs.empty() ? strSaid : strOurs + "（系统说：" + strSaid + "）";
}

BOOL FixEncoding(const CString& strSetup, const CString& strProgramDir, const CString& strSystemDrive,
                 std::string& strMessage)
{
    LPCSTR pszSetup = strSetup;
    std::string bytes;
    DWORD nError = 0;
    ULONGLONG nSize = 0;
    if (!ReadSetupBytes(pszSetup, bytes, &nError, &nSize)) {
        strMessage = Say("读不了 %s（%s），没有改写。", pszSetup, SystemMessage(nError).c_str());
        return FALSE;
    }
    SetupText setup = ParseSetupText(bytes);
    // Valid UTF-8 can be GBK: the files the paths name in each reading
    // decide, value by value, and a file nothing decides is left as it is.
    const ReadingVerdict verdict = DecideReading(bytes, setup, strProgramDir, strSystemDrive);
    if (verdict.nReading == SetupReading::Mixed) {
        // Whichever way it is rewritten, one kind of value stops naming its file.
        const std::string strOthers =
            verdict.nFirstGbkLine ? Say("第 %d 行的路径按 GBK 读才找得到文件", verdict.nFirstGbkLine)
                                  : std::string("别处的文字是 GBK（不是有效的 UTF-8）");
        strMessage = Say("%s 里的编码不一致：第 %d 行的路径是按 UTF-8 保存的（按 UTF-8 读才找得到文件），而%s；"
                         "整个文件改存为 GBK 会弄坏按 GBK 写的部分，所以没有改写；请在编辑器里按 GBK 打开它，"
                         "重新输入第 %d 行的路径，再按 GBK 保存。", pszSetup, verdict.utf8Lines.front(),
                         strOthers.c_str(), verdict.utf8Lines.front());
        return FALSE;
    }
    if (setup.nEncoding == SetupEncoding::Ansi) {
        strMessage = Say("%s 不是 UTF-8 或 UTF-16 文本，不用改写。", pszSetup);
        return TRUE;
    }
    if (verdict.nReading == SetupReading::Gbk && setup.nEncoding == SetupEncoding::Utf8) {
        strMessage = Say("%s 按 GBK 读时第 %d 行起的路径找得到文件：它是 GBK 文本（它的字节碰巧也是有效的 UTF-8），"
                         "启动器读得对，不用改写。", pszSetup, verdict.nFirstLine);
        return TRUE;
    }
    if (verdict.nReading == SetupReading::Gbk && setup.nEncoding == SetupEncoding::Utf8Bom) {
        strMessage = Say("%s 开头有 UTF-8 的字节顺序标记（BOM），但按 GBK 读时第 %d 行起的路径才找得到文件：改存会让它们找不到，"
                         "没有改写；请在编辑器里把它另存为不带 BOM 的 GBK。", pszSetup, verdict.nFirstLine);
        return FALSE;
    }
    if (verdict.nReading == SetupReading::CannotTell && setup.nEncoding == SetupEncoding::Utf8) {
        strMessage = verdict.nDiffering > 0
                         ? Say("%s 没有编码标记，按 GBK 和按 UTF-8 都读得通，而第 %d 行起的路径按哪一种读法都找不到文件，"
                               "分不出它是哪一种编码，没有改写；请先把工具放到盘上再运行 --fix-encoding，"
                               "或在编辑器里把它另存为 GBK。", pszSetup, verdict.nFirstLine)
                         : Say("%s 没有编码标记，按 GBK 和按 UTF-8 都读得通，路径里又没有中文可以判断，分不出它是哪一种编码，"
                               "没有改写；它的路径两种读法都一样，点击不受影响；要改存，请在编辑器里把它另存为 GBK。",
                               pszSetup);
        return FALSE;
    }
    std::wstring text;
    if (!DecodeToUtf16(bytes, setup.nEncoding, text)) {
        strMessage = Say("%s 不是完整的 %s 文本，没有改写。", pszSetup, EncodingName(setup.nEncoding));
        return FALSE;
    }

    // Line by line into GBK, so that a character without a GBK form is named
    // by its line. Always code page 936: the machine's own would write Big5
    // on a Traditional Chinese Windows and break the stick it means to mend.
    // A comment is never read: what GBK lacks there is dropped, and said.
    std::string gbk;
    std::string strDropped;  // the comment lines that lost characters
    int nLine = 1;
    for (size_t nStart = 0; nStart <= text.size(); ++nLine) {
        size_t nEnd = text.find_first_of(L"\r\n", nStart);
        if (nEnd == std::wstring::npos)
            nEnd = text.size();
        std::wstring part = text.substr(nStart, nEnd - nStart);
        const size_t nFirst = part.find_first_not_of(L" \t");
        const bool bComment = nFirst != std::wstring::npos && part[nFirst] == L';';
        CString strPart;
        int nBad = -1;
        while (!TextFromWideExact(part.data(), static_cast<int>(part.size()), strPart, &nBad)) {
            const wchar_t* pch = part.data() + nBad;
            const bool bPair = IS_HIGH_SURROGATE(pch[0]) && static_cast<size_t>(nBad) + 1 < part.size() &&
                               IS_LOW_SURROGATE(pch[1]);
            if (bComment) {
                part.erase(nBad, bPair ? 2 : 1);
                continue;
            }
            const unsigned long nCodePoint = bPair ? 0x10000 + ((pch[0] - 0xD800) << 10) + (pch[1] - 0xDC00) : pch[0];
            // Text that was GBK, shown in another code page and saved so, says what it was meant to be.
            std::string strMeant;
            CString strShownGbk;
            UINT nShownIn = 0;
            const size_t nEq = part.find(L'=');
            if (nEq != std::wstring::npos &&
                ReadsAsShownGbk(ValueOfLine(part.substr(nEq + 1)), &nShownIn, strShownGbk))
                strMeant = Say("这一行的值看来原本是“%s”：它是 GBK 文本被当作代码页 %u 显示后保存的样子；",
                               static_cast<LPCSTR>(strShownGbk), nShownIn);
            strMessage = Say("%s 第 %d 行的字符 U+%04lX 在 GBK 里没有写法，没有改写；%s"
                             "请在编辑器里换掉%s再试。", pszSetup, nLine, nCodePoint, strMeant.c_str(),
                             strMeant.empty() ? "这个字符" : "这一行的值");
            return FALSE;
        }
        if (part.size() != nEnd - nStart)
            strDropped += Say("%s%d", strDropped.empty() ? "" : "、", nLine);
        gbk.append(strPart, strPart.GetLength());
        // The line's end as it was: CR LF, LF or a lone CR.
        const size_t nNext = nEnd + (text.compare(nEnd, 2, L"\r\n") == 0 ? 2 : 1);
        for (size_t i = nEnd; i < nNext && i < text.size(); ++i)
            gbk += static_cast<char>(text[i]);
        nStart = nNext;
    }

    CWideText setupW(pszSetup);
    const DWORD nAttributes = ::GetFileAttributesW(setupW);
    if (nAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD nAttributesError = ::GetLastError();
        strMessage = Say("查不了 %s 的属性（%s），没有改写。", pszSetup, SystemMessage(nAttributesError).c_str());
        return FALSE;
    }
    if (nAttributes & FILE_ATTRIBUTE_READONLY) {
        strMessage = Say("%s 是只读的，没有改写；请先去掉它的只读属性（或盘的写保护）。", pszSetup);
        return FALSE;
    }
    const CString strBackup = strSetup + ".bak";
    LPCSTR pszBackup = strBackup;
    CWideText backupW(strBackup);
    // Beyond MAX_PATH the system cuts or refuses a name (Wine would even
    // find setup.ini under the cut backup name): no backup can be made there.
    if (backupW.GetLength() >= MAX_PATH) {
        strMessage = Say("%s 的路径太长：备份 setup.ini.bak 的完整路径会超过 Windows 的 %d 个字符，没有改写；"
                         "请把盘上的文件夹放到短一些的路径下再试。", pszSetup, MAX_PATH - 1);
        return FALSE;
    }
    // Claim the backup's name and hold it unshared until the end: a second
    // run cannot take it in between, and sees that this one is at work.
    HANDLE hBackup = ::CreateFileW(backupW, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hBackup == INVALID_HANDLE_VALUE) {
        nError = ::GetLastError();
        strMessage = nError == ERROR_FILE_EXISTS || nError == ERROR_ALREADY_EXISTS
                         ? BackupTakenMessage(WhatBackupIs(strBackup, strSetup, bytes), pszSetup, pszBackup)
                         : Say("不能建立备份 %s：%s。%s 没有改写。", pszBackup, WriteFailureReason(nError).c_str(),
                               pszSetup);
        return FALSE;
    }
    // Gives up a claimed backup: it is only a copy of what setup.ini still holds.
    auto dropBackup = [&]() {
        ::CloseHandle(hBackup);
        return ::DeleteFileW(backupW) || !ThereW(backupW);
    };
    std::string now;
    if (!WriteAllAndFlush(hBackup, bytes, &nError)) {
        const BOOL bGone = dropBackup();
        strMessage = Say("不能把原件复制到 %s：%s。%s 没有改写%s。", pszBackup, WriteFailureReason(nError).c_str(),
                         pszSetup, bGone ? "" : Say("；%s 只是它不完整的副本，可以删掉", pszBackup).c_str());
        return FALSE;
    }
    // What is kept must be what was converted: another program may have
    // written setup.ini since it was read.
    if (!ReadSetupBytes(pszSetup, now, &nError, nullptr) || now != bytes) {
        const BOOL bGone = dropBackup();
        strMessage = Say("%s 在改写的时候被别的程序改动了，没有改写；请再试一次。%s", pszSetup,
                         bGone ? "" : Say("%s 可以删掉。", pszBackup).c_str());
        return FALSE;
    }

    const CString strFolder = strSetup.Left(strSetup.ReverseFind('\\'));
    CString strTemp;
    if (!WriteTempBeside(strFolder, gbk, strTemp, &nError)) {
        const BOOL bGone = dropBackup();
        strMessage = Say("不能在 %s 里写文件：%s。%s 没有改写。%s", static_cast<LPCSTR>(strFolder),
                         WriteFailureReason(nError).c_str(), pszSetup,
                         bGone ? "" : Say("%s 是它的副本，可以删掉。", pszBackup).c_str());
        return FALSE;
    }
    // One step that the system does whole or not at all: setup.ini is the
    // old text or the new one at every moment (ReplaceFile is not: it may
    // rename the original away first, and Wine's does).
    CWideText tempW(strTemp);
    DWORD nMoveError = 0;
    const BOOL bMoved = MoveOverInOneStep(tempW, setupW, nMoveError);
    if (!bMoved) {
        MoveFailure failure;
        failure.nMoveError = nMoveError;
        failure.bSetupThere = ThereW(setupW);
        failure.bTempLeft = !::DeleteFileW(tempW) && ThereW(tempW);
        if (failure.bSetupThere)
            failure.bBackupLeft = !dropBackup();
        else
            ::CloseHandle(hBackup);  // now the only copy of the original
        strMessage = MoveFailureMessage(failure, pszSetup, pszBackup, strTemp);
        return FALSE;
    }
    ::CloseHandle(hBackup);
    strMessage = Say("已把 %s 从 %s 改存为 GBK；原来的文件保存为 %s。", pszSetup, EncodingName(setup.nEncoding),
                     pszBackup);
    if (!strDropped.empty())
        strMessage += Say("第 %s 行的注释里有 GBK 里没有的字符，已把这些字符去掉（注释启动器不读，点击不受影响；"
                          "原样的注释还在 %s 里）。", strDropped.c_str(), pszBackup);
    return TRUE;
}
