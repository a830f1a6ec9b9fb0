// FixEncoding (see encoding_fix.h).
#include "programs/stick_check/encoding_fix.h"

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

// The ANSI form of one line; FALSE, with the first character that has
// none, when the line does not come back unchanged from it.
BOOL LineToAnsi(const std::wstring& line, std::string& ansi, unsigned long* pnCodePoint)
{
    ansi.clear();
    for (size_t i = 0; i < line.size();) {
        size_t nUnits = (line[i] >= 0xD800 && line[i] <= 0xDBFF && i + 1 < line.size()) ? 2 : 1;
        const wchar_t* pch = line.data() + i;
        char sz[8] = {};
        int n = ::WideCharToMultiByte(CP_ACP, 0, pch, static_cast<int>(nUnits), sz, sizeof(sz), nullptr,
                                      nullptr);
        wchar_t back[4] = {};
        int nBack = n > 0 ? ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, sz, n, back, 4) : 0;
        if (nBack != static_cast<int>(nUnits) || back[0] != pch[0] || (nUnits == 2 && back[1] != pch[1])) {
            *pnCodePoint = nUnits == 2 ? 0x10000 + ((pch[0] - 0xD800) << 10) + (pch[1] - 0xDC00) : pch[0];
            return FALSE;
        }
        ansi.append(sz, n);
        i += nUnits;
    }
    return TRUE;
}

// Writes bytes to a new file beside strSetup; its name in strTemp.
BOOL WriteTempBeside(const CString& strFolder, const std::string& bytes, CString& strTemp, DWORD* pnError)
{
    char szTemp[MAX_PATH + 1] = {};
    if (!::GetTempFileNameA(strFolder, "stk", 0, szTemp)) {
        *pnError = ::GetLastError();
        return FALSE;
    }
    strTemp = szTemp;
    HANDLE hFile = ::CreateFileA(szTemp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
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
        ::DeleteFileA(szTemp);
    return bOk;
}

} // namespace

BOOL FixEncoding(const CString& strSetup, std::string& strMessage)
{
    LPCSTR pszSetup = strSetup;
    std::string bytes;
    DWORD nError = 0;
    ULONGLONG nSize = 0;
    if (!ReadFileBytes(pszSetup, bytes, &nError, &nSize)) {
        strMessage = Say("读不了 %s（%s），没有改写。", pszSetup, SystemMessage(nError).c_str());
        return FALSE;
    }
    SetupText setup = ParseSetupText(bytes);
    if (setup.nEncoding == SetupEncoding::Ansi) {
        strMessage = Say("%s 不是 UTF-8 或 UTF-16 文本，不用改写。", pszSetup);
        return TRUE;
    }
    std::wstring text;
    if (!DecodeToUtf16(bytes, setup.nEncoding, text)) {
        strMessage = Say("%s 不是完整的 %s 文本，没有改写。", pszSetup, EncodingName(setup.nEncoding));
        return FALSE;
    }

    // Line by line, so that a character without an ANSI form is named by its line.
    std::string ansi;
    int nLine = 1;
    for (size_t nStart = 0; nStart <= text.size(); ++nLine) {
        size_t nEnd = text.find_first_of(L"\r\n", nStart);
        if (nEnd == std::wstring::npos)
            nEnd = text.size();
        std::string part;
        unsigned long nCodePoint = 0;
        if (!LineToAnsi(text.substr(nStart, nEnd - nStart), part, &nCodePoint)) {
            strMessage = Say("%s 第 %d 行的字符 U+%04lX 在 GBK 里没有写法，没有改写；"
                             "请在编辑器里换掉这个字符再试。", pszSetup, nLine, nCodePoint);
            return FALSE;
        }
        ansi += part;
        // The line's end as it was: CR LF, LF or a lone CR.
        const size_t nNext = nEnd + (text.compare(nEnd, 2, L"\r\n") == 0 ? 2 : 1);
        for (size_t i = nEnd; i < nNext && i < text.size(); ++i)
            ansi += static_cast<char>(text[i]);
        nStart = nNext;
    }

    const DWORD nAttributes = ::GetFileAttributesA(pszSetup);
    if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_READONLY)) {
        strMessage = Say("%s 是只读的，没有改写；请先去掉它的只读属性（或盘的写保护）。", pszSetup);
        return FALSE;
    }
    const CString strBackup = strSetup + ".bak";
    if (::GetFileAttributesA(strBackup) != INVALID_FILE_ATTRIBUTES) {
        strMessage = Say("%s 已经存在，没有改写：它可能是更早的原件；请先把它移走。",
                         static_cast<LPCSTR>(strBackup));
        return FALSE;
    }

    const CString strFolder = strSetup.Left(strSetup.ReverseFind('\\'));
    CString strTemp;
    if (!WriteTempBeside(strFolder, ansi, strTemp, &nError)) {
        strMessage = Say("不能在 %s 里写文件（%s），没有改写；盘可能是只读的。", static_cast<LPCSTR>(strFolder),
                         SystemMessage(nError).c_str());
        return FALSE;
    }
    if (!::ReplaceFileA(pszSetup, strTemp, strBackup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        nError = ::GetLastError();
        // This failure leaves the original under the backup's name: put it back.
        if (nError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            ::MoveFileExA(strBackup, pszSetup, 0);
        ::DeleteFileA(strTemp);
        strMessage = Say("不能替换 %s（%s），没有改写。", pszSetup, SystemMessage(nError).c_str());
        return FALSE;
    }
    strMessage = Say("已把 %s 从 %s 改存为 GBK；原来的文件保存为 %s。", pszSetup, EncodingName(setup.nEncoding),
                     static_cast<LPCSTR>(strBackup));
    return TRUE;
}
