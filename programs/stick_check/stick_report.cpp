// StickReport (see stick_report.h).
#include "programs/stick_check/stick_report.h"

#include "programs/stick_check/setup_text.h"

#include <ctype.h>
#include <stdarg.h>
#include <string.h>

#include <algorithm>

namespace {

// The captions painted into the buttons, top to bottom.
const char* const kCaptions[TOOL_COUNT] = {
    "自动备份", "数据恢复", "硬盘自测", "病毒防护", "文件粉碎", "分区演示", "个人空间", "清痕工具",
};
const char* const kKeys[] = { "Path", "Description", "DefaultPath" };
const char kNotFoundBox[] = "没有找到配置的可执行程序!";

bool SameNoCase(const std::string& a, LPCSTR b) { return CString(a.c_str()).CompareNoCase(b) == 0; }

// The button a section configures (1 to 8), or 0 for a section never read.
int ToolOfSection(const std::string& strName)
{
    for (int n = 1; n <= TOOL_COUNT; ++n)
        if (SameNoCase(strName, Say("Tools_%d", n).c_str()))
            return n;
    return 0;
}

LPCSTR KnownKey(const std::string& strName)
{
    for (LPCSTR pszKey : kKeys)
        if (SameNoCase(strName, pszKey))
            return pszKey;
    return nullptr;
}

// Edit distance with swapped neighbours counted once, ignoring ASCII case.
size_t Distance(std::string a, std::string b)
{
    for (char& ch : a)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    for (char& ch : b)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost });
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The key an unknown key was likely meant to be: the same once blanks of
// any width are gone, or a slip of a letter or two (letters swapped count once).
LPCSTR MeantKey(const std::string& strName)
{
    std::string bare;
    for (size_t i = 0; i < strName.size(); ++i) {
        if (strName.compare(i, 2, "\xA1\xA1") == 0) {  // the ideographic blank in GBK
            ++i;
            continue;
        }
        if (strName.compare(i, 3, "\xE3\x80\x80") == 0) {  // and in UTF-8
            i += 2;
            continue;
        }
        if (!isspace(static_cast<unsigned char>(strName[i])))
            bare += strName[i];
    }
    // Two slips in a key as short as Path would take Name for it.
    for (LPCSTR pszKey : kKeys)
        if (SameNoCase(bare, pszKey) || Distance(bare, pszKey) <= (strlen(pszKey) > 4 ? 2u : 1u))
            return pszKey;
    return nullptr;
}

// What the launcher puts in front of a value of this key.
LPCSTR BaseOfKey(LPCSTR pszKey)
{
    return strcmp(pszKey, "DefaultPath") == 0 ? "系统盘（如 C:）" : "Velmora.exe 所在的文件夹";
}

void CheckValue(const std::string& strSection, const SetupLine& line, LPCSTR pszKey,
                std::vector<std::string>& findings)
{
    const std::string& v = line.strValue;
    const char* s = strSection.c_str();
    if (v.size() > TOOL_VALUE_BUFFER_SIZE - 1)
        findings.push_back(Say("第 %d 行：[%s] 的 %s 有 %d 字节，启动器只读到前 1,023 字节；请缩短它。",
                               line.nLine, s, pszKey, static_cast<int>(v.size())));
    if (strcmp(pszKey, "Description") == 0)
        return;
    if (v.find_first_of("*?") != std::string::npos)
        findings.push_back(Say("第 %d 行：[%s] 的 %s 含有 * 或 ?，启动器不按通配符找文件，这个值永远找不到；"
                               "请写出文件的确切名字。", line.nLine, s, pszKey));
    if (v.compare(0, 2, "\\\\") == 0)
        findings.push_back(Say("第 %d 行：[%s] 的 %s 以 \\\\ 开头（网络路径）：启动器会在前面加上%s和一个反斜杠，"
                               "它永远打不开网络上的文件；请把工具放到盘上，写成相对路径。",
                               line.nLine, s, pszKey, BaseOfKey(pszKey)));
    else if (!v.empty() && v[0] == '\\')
        findings.push_back(Say("第 %d 行：[%s] 的 %s 以反斜杠开头：启动器会在前面加上%s和一个反斜杠，"
                               "路径里就有两个连着的反斜杠，只有系统把它们当作一个时才找得到；"
                               "请去掉开头的反斜杠。", line.nLine, s, pszKey, BaseOfKey(pszKey)));
    else if (v.size() >= 2 && v[1] == ':' && isalpha(static_cast<unsigned char>(v[0])))
        findings.push_back(Say("第 %d 行：[%s] 的 %s 以盘符 %c: 开头：启动器会在前面加上%s和一个反斜杠，"
                               "这样的路径永远不存在；请去掉盘符，写成相对于%s的路径。",
                               line.nLine, s, pszKey, v[0], BaseOfKey(pszKey), BaseOfKey(pszKey)));
}

// Sections and keys as the profile reader sees them: what it never reads,
// what it reads only once, and values it cannot use.
void CheckLines(const SetupText& setup, std::vector<std::string>& findings)
{
    struct Seen { std::string strName; int nLine; };
    std::vector<Seen> sections;   // tool sections met so far
    std::vector<Seen> keys;       // keys met in the current tool section
    std::string strSection;       // the current section, as written
    bool bInSection = false;
    bool bReadSection = false;    // the current section is one the launcher reads

    for (const SetupLine& line : setup.lines) {
        if (line.nKind == SetupLine::Section) {
            bInSection = true;
            strSection = line.strName;
            keys.clear();
            bReadSection = false;
            const int nTool = ToolOfSection(line.strName);
            if (nTool == 0) {
                if (CString(line.strName.c_str()).StartsWithNoCase("Tool"))
                    findings.push_back(Say("第 %d 行的节 [%s] 启动器从不读：按钮只读 [Tools_1] 到 [Tools_8]"
                                           "（数字前不加 0）；请改成其中一个节名，或删掉它。",
                                           line.nLine, line.strName.c_str()));
                continue;
            }
            auto first = std::find_if(sections.begin(), sections.end(), [&](const Seen& seen) {
                return SameNoCase(seen.strName, line.strName.c_str());
            });
            if (first != sections.end()) {
                findings.push_back(Say("第 %d 行又有一节 [%s]（第 %d 行已有）：启动器只读第一节，这里的值都不起作用；"
                                       "请把两节合成一节。", line.nLine, line.strName.c_str(), first->nLine));
                continue;
            }
            sections.push_back(Seen{ line.strName, line.nLine });
            bReadSection = true;
            continue;
        }
        if (line.nKind != SetupLine::Key)
            continue;
        LPCSTR pszKey = KnownKey(line.strName);
        if (!bInSection) {
            if (pszKey)
                findings.push_back(Say("第 %d 行的 %s 不在任何节里，启动器不读它；请把它移到它所属的 [Tools_N] 节下。",
                                       line.nLine, pszKey));
            continue;
        }
        if (!bReadSection)
            continue;
        const char* s = strSection.c_str();
        if (!pszKey) {
            LPCSTR pszMeant = MeantKey(line.strName);
            std::string strHint = pszMeant ? Say("，看来应为 %s", pszMeant) : std::string();
            findings.push_back(Say("第 %d 行：[%s] 里的键“%s”启动器从不读（它只读 Path、Description 和 "
                                   "DefaultPath）%s；请改正键名。",
                                   line.nLine, s, line.strName.c_str(), strHint.c_str()));
            continue;
        }
        auto first = std::find_if(keys.begin(), keys.end(),
                                  [&](const Seen& seen) { return seen.strName == pszKey; });
        if (first != keys.end()) {
            findings.push_back(Say("第 %d 行：[%s] 里的 %s 又出现一次（第 %d 行已有）：只有第一个起作用；"
                                   "请删掉多余的一行。", line.nLine, s, pszKey, first->nLine));
            continue;
        }
        keys.push_back(Seen{ pszKey, line.nLine });
        CheckValue(strSection, line, pszKey, findings);
    }
}

// The file's encoding and its text, as findings.
void CheckSetupFile(const CString& strSetup, std::vector<std::string>& findings, bool& bRead,
                    std::string& strError)
{
    bRead = false;
    const DWORD nAttributes = ::GetFileAttributesA(strSetup);
    if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        findings.push_back(Say("%s 是文件夹而不是文件：启动器读不到工具表；请删掉这个文件夹，放入 setup.ini 文件。",
                               static_cast<LPCSTR>(strSetup)));
        return;
    }
    std::string bytes;
    DWORD nError = 0;
    ULONGLONG nSize = 0;
    if (!ReadFileBytes(strSetup, bytes, &nError, &nSize)) {
        if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND)
            findings.push_back(Say("文件夹“驱动和软件”里没有 setup.ini：每个按钮都会提示“%s”；"
                                   "请把工具表 setup.ini 放进 %s。",
                                   kNotFoundBox, static_cast<LPCSTR>(strSetup)));
        else if (nError == ERROR_FILE_TOO_LARGE)
            strError = Say("%s 有 %lu KB，远大于任何工具表（最多约 25 KB），不是正确的文件，没有检查；"
                           "请换成正确的 setup.ini。", static_cast<LPCSTR>(strSetup),
                           static_cast<unsigned long>(nSize / 1024));
        else
            findings.push_back(Say("读不了 %s（%s）：启动器也读不到它；请检查文件的权限，或把它重新复制到盘上。",
                                   static_cast<LPCSTR>(strSetup), SystemMessage(nError).c_str()));
        return;
    }
    bRead = true;

    SetupText setup = ParseSetupText(bytes);
    switch (setup.nEncoding) {
    case SetupEncoding::Utf8Bom:
        findings.push_back("setup.ini 以带字节顺序标记（BOM）的 UTF-8 保存（第 1 行开头）：启动器按 GBK 读它，"
                           "Windows 上这个标记会挡住第一节，中文路径和说明也会读错；"
                           "请运行 StickCheck --fix-encoding 改存为 GBK。");
        break;
    case SetupEncoding::Utf8:
        findings.push_back(Say("setup.ini 以 UTF-8 保存（第 %d 行起有多字节字符）：启动器按 GBK 读它，"
                               "中文路径和说明都会读错；请运行 StickCheck --fix-encoding 改存为 GBK。",
                               setup.nFirstUtf8Line));
        break;
    case SetupEncoding::Utf16Le:
    case SetupEncoding::Utf16Be:
        if (setup.bHalfCharacter)
            findings.push_back("setup.ini 以 UTF-16 保存（从第 1 行起），最后还多出半个字符（字节数是奇数，"
                               "可能没有复制完整）：启动器要的是 GBK 文本，--fix-encoding 不改这样的文件；"
                               "请检查文件末尾，再用文本编辑器把它另存为 GBK（ANSI）。");
        else
            findings.push_back("setup.ini 以 UTF-16 保存（从第 1 行起）：启动器要的是 GBK 文本，"
                               "GBK 里没有的字符会读成问号；请运行 StickCheck --fix-encoding 改存为 GBK。");
        break;
    case SetupEncoding::Ansi:
        break;
    }
    if (setup.nBinaryLine != 0) {
        findings.push_back(Say("setup.ini 第 %d 行起有文本文件里不该有的控制字节（例如 NUL）：它不是正常的文本，"
                               "启动器可能只读到一部分；请用文本编辑器重新保存，或换成正确的 setup.ini。",
                               setup.nBinaryLine));
        return;  // its "lines" would only give noise
    }
    CheckLines(setup, findings);
}

BOOL IsFolder(const CString& strPath)
{
    const DWORD nAttributes = ::GetFileAttributesA(strPath);
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\x 不存在" for a value that is set, "未设置" for one that is not.
std::string WhereNot(const CString& strBase, const CString& strValue)
{
    if (strValue.IsEmpty())
        return "未设置";
    return Say("的 %s 不存在", static_cast<LPCSTR>(ToolCandidate(strBase, strValue)));
}

void CheckButton(const StickOptions& options, const ButtonRow& row, std::vector<std::string>& findings)
{
    const int n = row.nButton;
    LPCSTR pszCaption = row.strCaption;
    const bool bConfigured = !row.strPath.IsEmpty() || !row.strDefaultPath.IsEmpty();
    switch (row.choice.nSource) {
    case ToolChoice::NOT_FOUND: {
        if (!bConfigured)
            return;
        std::string strWhy;
        if (options.bStickOnly)
            strWhy = "Path " + WhereNot(options.strProgramDir, row.strPath) + "（DefaultPath 不算）";
        else
            strWhy = "DefaultPath " + WhereNot(options.strSystemDrive, row.strDefaultPath) + "，Path " +
                     WhereNot(options.strProgramDir, row.strPath);
        findings.push_back(Say("按钮 %d（%s）找不到文件：%s；点击时会显示“%s”；请把工具放到盘上或改正路径。",
                               n, pszCaption, strWhy.c_str(), kNotFoundBox));
        return;
    }
    case ToolChoice::SYSTEM_DRIVE: {
        ToolChoice onStick = ChooseToolFile(CString(), CString(), options.strProgramDir, row.strPath);
        if (onStick.nSource == ToolChoice::NOT_FOUND)
            findings.push_back(Say("按钮 %d（%s）只是因为本机系统盘上有 %s 才能打开，盘上的 Path %s："
                                   "在没有装这个程序的电脑上会显示错误框；请把工具放到盘上并设置 Path。",
                                   n, pszCaption, static_cast<LPCSTR>(row.choice.strFile),
                                   WhereNot(options.strProgramDir, row.strPath).c_str()));
        break;
    }
    case ToolChoice::PROGRAM_DIR:
        break;
    }
    if (row.bFolder) {
        findings.push_back(Say("按钮 %d（%s）打开的 %s 是文件夹，点击会在文件浏览器里打开它；"
                               "如果应当启动程序，请写出程序文件的路径。",
                               n, pszCaption, static_cast<LPCSTR>(row.choice.strFile)));
        return;
    }
    // The shell runs programs itself and opens other files with the program
    // associated with their type; without one, a click does nothing.
    char szProgram[MAX_PATH] = {};
    INT_PTR nResult = reinterpret_cast<INT_PTR>(
        ::FindExecutableA(row.choice.strFile, row.choice.strDirectory, szProgram));
    if (nResult == SE_ERR_NOASSOC)
        findings.push_back(Say("按钮 %d（%s）打开的 %s 在本机没有能打开它的程序（这种文件类型没有关联），"
                               "点击后什么也不会发生；请换成可执行文件，或在要用的电脑上关联这种文件。",
                               n, pszCaption, static_cast<LPCSTR>(row.choice.strFile)));
}

} // namespace

std::string Say(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString str;
    str.FormatV(pszFormat, args);
    va_end(args);
    return std::string(static_cast<LPCSTR>(str), str.GetLength());
}

std::string SystemMessage(DWORD nError)
{
    char szText[512] = {};
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               nError, 0, szText, sizeof(szText), nullptr);
    std::string strText(szText, n < sizeof(szText) ? n : 0);
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r' || strText.back() == ' '))
        strText.pop_back();
    if (strText.empty())
        strText = Say("错误 %lu", static_cast<unsigned long>(nError));
    return strText;
}

BOOL CheckStick(const StickOptions& options, StickReport& report, std::string& strError)
{
    report = StickReport();
    const CString& strRoot = options.strProgramDir;
    // A drive's root is E: in the launcher's terms; the system wants E:\ to look at it.
    CString strRootDir = strRoot.GetLength() == 2 && strRoot[1] == ':' ? strRoot + "\\" : strRoot;
    if (!IsFolder(strRootDir)) {
        strError = Say("找不到文件夹 %s：请给出盘上 Velmora.exe 所在的文件夹。", static_cast<LPCSTR>(strRoot));
        return FALSE;
    }
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(strRoot + "\\*", &found);
    if (hFind == INVALID_HANDLE_VALUE) {
        const DWORD nError = ::GetLastError();
        if (nError != ERROR_FILE_NOT_FOUND && nError != ERROR_NO_MORE_FILES) {
            strError = Say("打不开文件夹 %s（%s）：请检查权限。", static_cast<LPCSTR>(strRoot),
                           SystemMessage(nError).c_str());
            return FALSE;
        }
    } else {
        ::FindClose(hFind);
    }

    const CString strToolFolder = ToolFolderPath(strRoot);
    const CString strSetup = SetupFilePath(strRoot);
    bool bRead = false;
    if (!IsFolder(strToolFolder))
        report.findings.push_back(Say("盘上没有文件夹“驱动和软件”（应在 %s）：启动器在那里找 setup.ini，"
                                      "找不到就每个按钮都提示“%s”；请在 Velmora.exe 旁边建这个文件夹并放入 setup.ini。",
                                      static_cast<LPCSTR>(strToolFolder), kNotFoundBox));
    else
        CheckSetupFile(strSetup, report.findings, bRead, strError);
    if (!strError.empty())
        return FALSE;

    const size_t nFileFindings = report.findings.size();
    bool bAnyConfigured = false;
    for (int n = 1; n <= TOOL_COUNT; ++n) {
        ButtonRow row;
        row.nButton = n;
        row.strCaption = kCaptions[n - 1];
        ReadToolValues(strSetup, n, row.strPath, row.strDescription, row.strDefaultPath);
        row.choice = ChooseToolFile(options.strSystemDrive,
                                    options.bStickOnly ? CString() : row.strDefaultPath,
                                    strRoot, row.strPath);
        row.bFolder = row.choice.nSource != ToolChoice::NOT_FOUND && IsFolder(row.choice.strFile);
        bAnyConfigured = bAnyConfigured || !row.strPath.IsEmpty() || !row.strDefaultPath.IsEmpty();
        report.rows.push_back(row);
    }
    if (bRead && !bAnyConfigured)
        report.findings.insert(report.findings.begin() + nFileFindings,
                               Say("setup.ini 里没有哪个按钮设置了 Path 或 DefaultPath：每个按钮都会提示“%s”；"
                                   "请为要用的按钮填写 [Tools_1] 到 [Tools_8]。", kNotFoundBox));
    for (const ButtonRow& row : report.rows)
        CheckButton(options, row, report.findings);
    return TRUE;
}

std::string FormatReport(const StickOptions& options, const StickReport& report)
{
    std::string out;
    out += Say("检查盘 %s（本机系统盘 %s）%s\r\n", static_cast<LPCSTR>(options.strProgramDir),
               static_cast<LPCSTR>(options.strSystemDrive),
               options.bStickOnly ? "，按什么都没装的电脑算：只看 Path" : "");
    out += Say("工具表 %s\r\n\r\n", static_cast<LPCSTR>(SetupFilePath(options.strProgramDir)));
    for (const ButtonRow& row : report.rows) {
        std::string strClick;
        const ToolChoice& c = row.choice;
        if (c.nSource == ToolChoice::NOT_FOUND)
            strClick = Say("显示错误框“%s”", kNotFoundBox);
        else
            strClick = Say("%s %s，工作文件夹 %s（%s）", row.bFolder ? "打开文件夹" : "打开",
                           static_cast<LPCSTR>(c.strFile), static_cast<LPCSTR>(c.strDirectory),
                           c.nSource == ToolChoice::SYSTEM_DRIVE ? "系统盘上的 DefaultPath" : "盘上的 Path");
        out += Say("%d %s  %s", row.nButton, static_cast<LPCSTR>(row.strCaption), strClick.c_str());
        if (!row.strDescription.IsEmpty())
            out += Say("  说明：%s", static_cast<LPCSTR>(row.strDescription));
        out += "\r\n";
    }
    out += "\r\n";
    if (report.findings.empty()) {
        out += "没有发现问题。\r\n";
        return out;
    }
    out += Say("发现 %d 个问题：\r\n", static_cast<int>(report.findings.size()));
    for (size_t i = 0; i < report.findings.size(); ++i)
        out += Say("%d. %s\r\n", static_cast<int>(i + 1), report.findings[i].c_str());
    return out;
}
