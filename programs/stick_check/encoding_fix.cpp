// FixEncoding (see encoding_fix.h).
#include "programs/stick_check/encoding_fix.h"

#include "framework/code_page.h"
#include "launcher/profile_file.h"
#include "programs/stick_check/setup_text.h"
#include "programs/stick_check/stick_report.h"

namespace {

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
    for (size_t nDone = 0; bOk && nDone < bytes.size();) {
        DWORD nWritten = 0;
        bOk = ::WriteFile(hFile, bytes.data() + nDone, static_cast<DWORD>(bytes.size() - nDone), &nWritten,
                          nullptr) && nWritten > 0;
        nDone += nWritten;
    }
    bOk = bOk && ::FlushFileBuffers(hFile);
    if (!bOk)
        *pnError = ::GetLastError();
    if (hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(hFile);
    if (!bOk)
        ::DeleteFileW(wszTemp);
    return bOk;
}

BOOL ThereW(LPCWSTR pwsz) { return ::GetFileAttributesW(pwsz) != INVALID_FILE_ATTRIBUTES; }

} // namespace

BackupName BackupNameState(DWORD nAttributes, DWORD nError)
{
    if (nAttributes != INVALID_FILE_ATTRIBUTES)
        return BackupName::TAKEN;
    return nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND ? BackupName::FREE
                                                                            : BackupName::UNKNOWN;
}

BOOL MustRestore(DWORD nReplaceError, BOOL bSetupThere, BOOL bBackupThere)
{
    // 1177 documents it: the original was renamed to the backup's name and
    // the new text could not take its place. Any other failure that left
    // the same state is mended the same way.
    (void)nReplaceError;
    return !bSetupThere && bBackupThere;
}

BOOL MayDeleteTemp(const ReplaceFailure& f)
{
    // Without setup.ini and its backup the temporary file is all that is left.
    return f.bSetupThere || f.bBackupThere;
}

std::string ReplaceFailureMessage(const ReplaceFailure& f, LPCSTR pszSetup, LPCSTR pszBackup, LPCSTR pszTemp)
{
    // What went wrong, by the outcomes ReplaceFile documents.
    std::string strWhat;
    switch (f.nReplaceError) {
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        strWhat = Say("原来的 %s 删不掉，可能有别的程序正打开着它", pszSetup);
        break;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        strWhat = "改好的文件改不了名，放不到 setup.ini 的位置";
        break;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        strWhat = Say("原来的文件已被改名为 %s，改好的文件却放不到 setup.ini 的位置", pszBackup);
        break;
    default:
        strWhat = "系统没有替换它";
        break;
    }
    // Where the files are now, as looked at afterwards.
    std::string strLeft;
    if (f.bSetupThere && f.bRestoreTried) {
        strLeft = Say("原件已经从 %s 改回原名，%s 还是原来的样子，没有改写；请再试一次。", pszBackup, pszSetup);
    } else if (f.bSetupThere) {
        strLeft = Say("%s 还是原来的样子，没有改写；", pszSetup);
        strLeft += f.nReplaceError == ERROR_SHARING_VIOLATION || f.nReplaceError == ERROR_LOCK_VIOLATION ||
                           f.nReplaceError == ERROR_UNABLE_TO_REMOVE_REPLACED
                       ? "请关掉正打开着它的程序再试。"
                       : "请再试一次。";
    } else if (f.bBackupThere) {
        strLeft = Say("%s 现在不在了，原件只保存在 %s 里%s；要恢复，请把 %s 改名为 setup.ini"
                      "（在命令提示符里运行 ren \"%s\" setup.ini）。", pszSetup, pszBackup,
                      f.bRestoreTried ? Say("（把它改回原名也失败了：%s）", SystemMessage(f.nRestoreError).c_str()).c_str()
                                      : "",
                      pszBackup, pszBackup);
    } else {
        strLeft = Say("%s 和 %s 都不在了%s；请检查盘是否还插着，再把原来的 setup.ini 重新复制到盘上。", pszSetup,
                      pszBackup,
                      f.bTempLeft ? Say("，改好的 GBK 文本还在 %s 里，可以把它改名为 setup.ini", pszTemp).c_str() : "");
    }
    return Say("不能替换 %s：%s（%s）。%s", pszSetup, strWhat.c_str(), SystemMessage(f.nReplaceError).c_str(),
               strLeft.c_str());
}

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
    if (!ReadFileBytes(pszSetup, SETUP_MAX_BYTES, bytes, &nError, &nSize)) {
        strMessage = Say("读不了 %s（%s），没有改写。", pszSetup, SystemMessage(nError).c_str());
        return FALSE;
    }
    SetupText setup = ParseSetupText(bytes);
    if (setup.nEncoding == SetupEncoding::Ansi) {
        strMessage = Say("%s 不是 UTF-8 或 UTF-16 文本，不用改写。", pszSetup);
        return TRUE;
    }
    // Valid UTF-8 can be GBK: the files the paths name in each reading
    // decide, and a file nothing decides is left as it is.
    const ReadingVerdict verdict = DecideReading(bytes, setup, strProgramDir, strSystemDrive);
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
    std::string gbk;
    int nLine = 1;
    for (size_t nStart = 0; nStart <= text.size(); ++nLine) {
        size_t nEnd = text.find_first_of(L"\r\n", nStart);
        if (nEnd == std::wstring::npos)
            nEnd = text.size();
        CString strPart;
        int nBad = -1;
        if (!TextFromWideExact(text.data() + nStart, static_cast<int>(nEnd - nStart), strPart, &nBad)) {
            const wchar_t* pch = text.data() + nStart + nBad;
            const bool bPair = IS_HIGH_SURROGATE(pch[0]) && nStart + nBad + 1 < nEnd && IS_LOW_SURROGATE(pch[1]);
            const unsigned long nCodePoint = bPair ? 0x10000 + ((pch[0] - 0xD800) << 10) + (pch[1] - 0xDC00) : pch[0];
            strMessage = Say("%s 第 %d 行的字符 U+%04lX 在 GBK 里没有写法，没有改写；"
                             "请在编辑器里换掉这个字符再试。", pszSetup, nLine, nCodePoint);
            return FALSE;
        }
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
    CWideText backupW(strBackup);
    // Beyond MAX_PATH the system cuts or refuses a name (Wine would even
    // find setup.ini under the cut backup name): no backup can be made there.
    if (backupW.GetLength() >= MAX_PATH) {
        strMessage = Say("%s 的路径太长：备份 setup.ini.bak 的完整路径会超过 Windows 的 %d 个字符，没有改写；"
                         "请把盘上的文件夹放到短一些的路径下再试。", pszSetup, MAX_PATH - 1);
        return FALSE;
    }
    const DWORD nBackupAttributes = ::GetFileAttributesW(backupW);
    const DWORD nBackupError = ::GetLastError();
    switch (BackupNameState(nBackupAttributes, nBackupError)) {
    case BackupName::FREE:
        break;
    case BackupName::TAKEN:
        strMessage = Say("%s 已经存在，没有改写：它可能是更早的原件；请先把它移走。",
                         static_cast<LPCSTR>(strBackup));
        return FALSE;
    case BackupName::UNKNOWN:
        strMessage = Say("查不了 %s 是否已经存在（%s），没有改写：它可能是更早的原件，不能冒险覆盖。",
                         static_cast<LPCSTR>(strBackup), SystemMessage(nBackupError).c_str());
        return FALSE;
    }

    const CString strFolder = strSetup.Left(strSetup.ReverseFind('\\'));
    CString strTemp;
    if (!WriteTempBeside(strFolder, gbk, strTemp, &nError)) {
        strMessage = Say("不能在 %s 里写文件：%s。%s 没有改写。", static_cast<LPCSTR>(strFolder),
                         WriteFailureReason(nError).c_str(), pszSetup);
        return FALSE;
    }
    CWideText tempW(strTemp);
    if (!::ReplaceFileW(setupW, tempW, backupW, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        ReplaceFailure failure;
        failure.nReplaceError = ::GetLastError();
        failure.bSetupThere = ThereW(setupW);
        failure.bBackupThere = ThereW(backupW);
        if (MustRestore(failure.nReplaceError, failure.bSetupThere, failure.bBackupThere)) {
            failure.bRestoreTried = TRUE;
            if (!::MoveFileExW(backupW, setupW, 0))
                failure.nRestoreError = ::GetLastError();
            failure.bSetupThere = ThereW(setupW);
            failure.bBackupThere = ThereW(backupW);
        }
        failure.bTempLeft = ThereW(tempW);
        if (failure.bTempLeft && MayDeleteTemp(failure) && ::DeleteFileW(tempW))
            failure.bTempLeft = FALSE;
        strMessage = ReplaceFailureMessage(failure, pszSetup, strBackup, strTemp);
        return FALSE;
    }
    strMessage = Say("已把 %s 从 %s 改存为 GBK；原来的文件保存为 %s。", pszSetup, EncodingName(setup.nEncoding),
                     static_cast<LPCSTR>(strBackup));
    return TRUE;
}
