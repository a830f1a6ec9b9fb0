// The tool table and the choice of the file a click opens (see tool_table.h).
#include "launcher/tool_table.h"

#include "framework/c_file_find.h"
#include "framework/code_page.h"

#include <string.h>

namespace {

// The folder of a candidate file: everything before its last backslash. A
// file in a drive's root gets the root itself (E:\), since a bare E: would
// name the current folder of that drive instead.
CString WorkingDirectoryOf(const CString& strFile)
{
    CString strDir = strFile.Left(strFile.ReverseFind('\\'));
    if (strDir.GetLength() == 2 && strDir[1] == ':')
        strDir += '\\';
    return strDir;
}

// The directory search matches wildcards, which can name no file of their
// own: such a value is not taken as found. Folders count as found.
BOOL ToolFileExists(CFileFind& finder, const CString& strFile)
{
    if (strFile.Find('*') >= 0 || strFile.Find('?') >= 0)
        return FALSE;
    return finder.FindFile(strFile);
}

} // namespace

LPCSTR ToolCaption(int nTool)
{
    static const char* const s_captions[TOOL_COUNT] = {
        "自动备份", "数据恢复", "硬盘自测", "病毒防护", "文件粉碎", "分区演示", "个人空间", "清痕工具",
    };
    return nTool >= 0 && nTool < TOOL_COUNT ? s_captions[nTool] : "";
}

CString ToolFolderPath(const CString& strProgramDir)
{
    return strProgramDir + "\\驱动和软件";
}

CString SetupFilePath(const CString& strProgramDir)
{
    return ToolFolderPath(strProgramDir) + "\\setup.ini";
}

// One value by the profile API, as the program's code page reads it: the
// path converted from 936, the value converted back and cut to the bytes the
// ANSI form would leave in a buffer of 1,024 bytes (never half a character).
CString ReadProfileValue(LPCSTR pszSetupFile, LPCSTR pszSection, LPCSTR pszKey)
{
    CWideText file(pszSetupFile);
    if (file.Failed())
        return CString();
    WCHAR szValue[TOOL_VALUE_BUFFER_CHARS] = {};
    DWORD nChars = ::GetPrivateProfileStringW(CWideText(pszSection), CWideText(pszKey), L"", szValue,
                                              TOOL_VALUE_BUFFER_CHARS, file);
    return TextFromWide(szValue, static_cast<int>(nChars), TOOL_VALUE_MAX_BYTES);
}

ToolTableFile::ToolTableFile(LPCSTR pszSetupFile)
    : m_strFile(pszSetupFile), m_bSystemReads(MachineUsesProgramCodePage())
{
    // The profile API decodes a file without a byte-order mark with the
    // machine's code page: only on a 936 machine does it read GBK.
    if (!m_bSystemReads)
        m_file.Load(m_strFile);
}

CString ToolTableFile::GetValue(LPCSTR pszSection, LPCSTR pszKey) const
{
    if (m_bSystemReads)
        return ReadProfileValue(m_strFile, pszSection, pszKey);
    return m_file.GetString(pszSection, pszKey, TOOL_VALUE_BUFFER_CHARS, TOOL_VALUE_MAX_BYTES);
}

void ToolTableFile::ReadToolValues(int nEntry, CString& strPath, CString& strDescription,
                                   CString& strDefaultPath) const
{
    CString strSection;
    strSection.Format("Tools_%d", nEntry);
    struct Key { LPCSTR pszName; CString* pValue; };
    const Key keys[] = {
        { "Path", &strPath },
        { "Description", &strDescription },
        { "DefaultPath", &strDefaultPath },
    };
    for (const Key& key : keys) {
        CString strValue = GetValue(strSection, key.pszName);
        if (!strValue.IsEmpty())
            *key.pValue = strValue;
    }
}

CString ToolCandidate(const CString& strBase, const CString& strValue)
{
    CString strFile;
    strFile.Format("%s\\%s", static_cast<LPCSTR>(strBase), static_cast<LPCSTR>(strValue));
    return strFile;
}

ToolChoice ChooseToolFile(const CString& strSystemDrive, const CString& strDefaultPath,
                          const CString& strProgramDir, const CString& strPath)
{
    ToolChoice choice;
    CFileFind finder;  // each search closes the one before; the last closes on return
    struct Candidate { const CString* pBase; const CString* pValue; ToolChoice::Source nSource; };
    // First the copy installed on the system drive, then the stick's own.
    const Candidate candidates[] = {
        { &strSystemDrive, &strDefaultPath, ToolChoice::SYSTEM_DRIVE },
        { &strProgramDir, &strPath, ToolChoice::PROGRAM_DIR },
    };
    for (const Candidate& c : candidates) {
        // Without its base folder a value would name a file in the root of
        // the current drive: never tried.
        if (c.pValue->IsEmpty() || c.pBase->IsEmpty())
            continue;
        CString strFile = ToolCandidate(*c.pBase, *c.pValue);
        if (ToolFileExists(finder, strFile)) {
            choice.nSource = c.nSource;
            choice.strFile = strFile;
            choice.strDirectory = WorkingDirectoryOf(strFile);
            break;
        }
    }
    return choice;
}
