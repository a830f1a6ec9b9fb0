// StickReport (see stick_report.h).
#include "programs/stick_check/stick_report.h"

#include "framework/code_page.h"
#include "launcher/profile_file.h"
#include "programs/stick_check/encoding_fix.h"
#include "programs/stick_check/folder_dlls.h"
#include "programs/stick_check/misread_names.h"
#include "programs/stick_check/seal_report.h"
#include "programs/stick_check/setup_text.h"

#include <ctype.h>
#include <stdarg.h>
#include <string.h>

#include <algorithm>

namespace {

enum KeyIndex { KEY_PATH, KEY_DESCRIPTION, KEY_DEFAULT_PATH, KEY_COUNT };
const char* const kKeys[KEY_COUNT] = { "Path", "Description", "DefaultPath" };
const char kNotFoundBox[] = "没有找到配置的可执行程序!";
const char kLauncherName[] = "Velmora.exe";
// The names the kit gives the tool folder and the guide beside the launcher.
const char kToolFolderName[] = "驱动和软件";
const char kGuideName[] = "制作说明.txt";

// The std::string goes through CString only to borrow its compare without case.
bool SameNoCase(const std::string& a, LPCSTR b) { return CString(a.c_str()).CompareNoCase(b) == 0; }

// The path goes to the wide call, so names outside ASCII are converted first.
// INVALID_FILE_ATTRIBUTES means the look failed for whatever reason: a missing file and a refused
// one are the same to the callers.
DWORD Attributes(const CString& strPath) { return ::GetFileAttributesW(CWideText(strPath)); }

// False for a path that cannot be looked at, as well as for a plain file.
BOOL IsFolder(const CString& strPath)
{
    // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit included. Without the first
    // test a missing path would pass for a folder.
    const DWORD nAttributes = Attributes(strPath);
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// True for a folder as well as for a file; callers that need one of the two must ask IsFolder too.
BOOL Exists(const CString& strPath) { return Attributes(strPath) != INVALID_FILE_ATTRIBUTES; }

// The button a section configures (1 to 8), or 0 for a section never read.
int ToolOfSection(const std::string& strName)
{
    // The names are built and compared whole, so "tools_3" gives 3 while "Tools_03" gives 0. The
    // result counts from 1, and callers subtract 1 before they index an array with it.
    for (int n = 1; n <= TOOL_COUNT; ++n)
        if (SameNoCase(strName, Say("Tools_%d", n).c_str()))
            return n;
    return 0;
}

// Gives a KeyIndex, or -1 for any other name. Only case is forgiven here, as this decides what
// counts as a key; near misses are left to MeantKey, which only feeds a hint.
int KnownKey(const std::string& strName)
{
    for (int k = 0; k < KEY_COUNT; ++k)
        if (SameNoCase(strName, kKeys[k]))
            return k;
    return -1;
}

// Edit distance with swapped neighbours counted once, ignoring ASCII case.
size_t Distance(std::string a, std::string b)
{
    // Both strings came in by value, so lowering them leaves the caller's text alone. The cast
    // keeps bytes from 0x80 up from reaching tolower as negative numbers, which it does not allow.
    for (char& ch : a)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    for (char& ch : b)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    // d[i][j] is the distance between the first i bytes of a and the first j bytes of b. The extra
    // row and column stand for the empty beginnings. Bytes are counted, so a two-byte character
    // weighs two.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Against an empty string each byte costs one step. The main loop reads these borders, so they
    // must be filled first.
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The cheapest of three steps: drop a byte of a, put in a byte of b, or replace one by
            // the other, which is free when they are equal.
            d[i][j] = std::min({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost });
            // Two neighbours that stand the other way round cost one step from the state before
            // both. For "ptah" and "path" at i = 3, j = 3 this gives d[1][1] + 1 = 1, where two
            // replacements would give 2. The test on i and j keeps the indexes from going below
            // zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// A full-width or Chinese-keyboard character met in a path or a name, and
// the ASCII character the writer most likely meant.
struct WideSlip { std::string strChar; char chMeant; };

// The characters of program text that a Chinese input method types in place
// of ASCII: the full-width forms (＼ ： ． Ｐ ...), the ideographic blank, the
// 、 and 。 that the backslash and full-stop keys give, and curly quotes.
std::vector<WideSlip> WideSlips(const std::string& s)
{
    // Filled in the order in which the characters first appear, each different one once. MeantKey
    // relies on getting at most one entry for a single character.
    std::vector<WideSlip> slips;
    for (size_t i = 0; i < s.size();) {
        // ASCII and other single bytes are stepped over. So is a lead byte at the very end of the
        // text, which has no second byte to convert.
        if (!IsLeadByte(static_cast<BYTE>(s[i])) || i + 1 >= s.size()) {
            ++i;
            continue;
        }
        // The pair is turned into UTF-16 to be judged by code point. A pair that does not give
        // exactly one unit counts as 0 and matches none of the ranges below.
        CWideText wide(s.data() + i, 2);
        wchar_t ch = wide.GetLength() == 1 ? wide.Text()[0] : 0;
        char meant = 0;
        // The full-width forms keep the order of ASCII 0x21 to 0x7E at a fixed distance of 0xFEE0.
        // So U+FF3C becomes 0x5C, the backslash, and U+FF1A becomes 0x3A, the colon. The blank is
        // not in this run and has its own case.
        if (ch >= 0xFF01 && ch <= 0xFF5E)
            meant = static_cast<char>(ch - 0xFEE0);
        else if (ch == 0x3000)
            meant = ' ';
        else if (ch == 0x3001)
            meant = '\\';
        else if (ch == 0x3002)
            meant = '.';
        else if (ch == 0x201C || ch == 0x201D)
            meant = '"';
        else if (ch == 0x2018 || ch == 0x2019)
            meant = '\'';
        // Still 0 for ordinary Chinese characters, which are proper in a name and are not
        // reported.
        if (meant) {
            // A path with three full-width colons should name that slip once in the message, not
            // three times.
            bool bSeen = false;
            for (const WideSlip& slip : slips)
                bSeen = bSeen || slip.strChar == s.substr(i, 2);
            if (!bSeen)
                slips.push_back(WideSlip{ s.substr(i, 2), meant });
        }
        // Steps over both bytes whether or not a slip was found. Moving by one would take the
        // second byte for the start of another character.
        i += 2;
    }
    return slips;
}

// Makes one phrase out of the slips for a finding, and an empty string when there are none.
std::string NameSlips(const std::vector<WideSlip>& slips)
{
    std::string text;
    for (const WideSlip& slip : slips) {
        if (!text.empty())
            text += "、";
        // A blank is named in words, because between quotes it could not be seen. The temporary
        // string behind c_str() lives until the whole Say call is done.
        text += Say("全角的“%s”应为半角的“%s”", slip.strChar.c_str(),
                    slip.chMeant == ' ' ? "空格" : std::string(1, slip.chMeant).c_str());
    }
    return text;
}

// The key an unknown key was likely meant to be: the same once blanks of
// any width are gone and full-width letters are read as ASCII, or a slip of
// a letter or two (letters swapped count once).
int MeantKey(const std::string& strName)
{
    // Collects what is left of the name after the cleaning; only this is compared with the known
    // keys, not the name as written.
    std::string bare;
    for (size_t i = 0; i < strName.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(strName[i]);
        // A two-byte character with an ASCII counterpart is replaced by it, so "Ｐath" becomes
        // "Path". A wide blank, or a character with no counterpart, adds nothing. The extra step
        // of i passes over the second byte.
        if (IsLeadByte(ch) && i + 1 < strName.size()) {
            std::vector<WideSlip> slips = WideSlips(strName.substr(i, 2));
            if (!slips.empty() && slips[0].chMeant != ' ')
                bare += slips[0].chMeant;
            ++i;
            continue;
        }
        if (strName.compare(i, 3, "\xE3\x80\x80") == 0) {  // the ideographic blank in UTF-8
            i += 2;
            continue;
        }
        if (!isspace(ch))
            bare += strName[i];
    }
    // Two slips in a key as short as Path would take Name for it.
    for (int k = 0; k < KEY_COUNT; ++k)
        if (SameNoCase(bare, kKeys[k]) || Distance(bare, kKeys[k]) <= (strlen(kKeys[k]) > 4 ? 2u : 1u))
            return k;
    // No key is near enough, and the caller then gives no guess. Path allows a distance of 1, so
    // "Pth" is taken for it; the longer keys allow 2, so "Discription", which is 1 away, is taken
    // for Description.
    return -1;
}

// What the launcher puts in front of a value of this key.
LPCSTR BaseOfKey(int nKey) { return nKey == KEY_DEFAULT_PATH ? "系统盘（如 C:）" : "Velmora.exe 所在的文件夹"; }

// In GBK and in UTF-8 alike a character outside ASCII has a byte of 0x80 or more, so this works
// before the encoding is considered. The cast matters where char is signed.
bool HasNonAscii(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

// What the text of the file says, line by line: for each button, the line of
// each value the launcher uses (nullptr where it has none).
struct SetupLines
{
    // Indexed by button number less 1 and by KeyIndex. The pointers lead into SetupText::lines, so
    // that object must outlive this one and its lines must not be changed or replaced once
    // CheckLines has run.
    const SetupLine* used[TOOL_COUNT][KEY_COUNT] = {};
    // True when the text has a section for the button, even one with no keys in it. The finding
    // about a button that is not configured words itself by this.
    bool bSection[TOOL_COUNT] = {};
    // The line on which that section starts, or 0 when there is none.
    int nSectionLine[TOOL_COUNT] = {};
    // The button whose section a UTF-8 mark hides from Windows' reader, or 0.
    int nToolHiddenByMark = 0;
};

// Sections and keys as the profile reader sees them: what it never reads,
// what it reads only once, and lines that are not what they look like.
void CheckLines(const SetupText& setup, SetupLines& used, StickReport& report)
{
    struct Seen { std::string strName; int nLine; };
    std::vector<Seen> sections;   // tool sections met so far
    std::string strSection;       // the current section, as written
    bool bInSection = false;
    int nTool = 0;                // the button of the current section, 0 when it is never read

    for (const SetupLine& line : setup.lines) {
        if (line.nKind == SetupLine::Section) {
            bInSection = true;
            strSection = line.strName;
            nTool = ToolOfSection(line.strName);
            if (nTool == 0) {
                if (CString(line.strName.c_str()).StartsWithNoCase("Tool"))
                    report.Add<Finding::SECTION_NEVER_READ>(line.nLine, line.strName.c_str());
                continue;
            }
            auto first = std::find_if(sections.begin(), sections.end(), [&](const Seen& seen) {
                return SameNoCase(seen.strName, line.strName.c_str());
            });
            if (first != sections.end()) {
                report.Add<Finding::SECTION_REPEATED>(line.nLine, line.strName.c_str(), first->nLine);
                nTool = 0;
                continue;
            }
            sections.push_back(Seen{ line.strName, line.nLine });
            used.bSection[nTool - 1] = true;
            used.nSectionLine[nTool - 1] = line.nLine;
            continue;
        }
        // A comment is a key to the reader whose name nobody asks for.
        if (line.nKind != SetupLine::Key || line.strName.compare(0, 1, ";") == 0)
            continue;
        // '#' starts no comment in setup.ini: the line is a key of its own.
        if (!line.strName.empty() && line.strName[0] == '#') {
            std::string strLine = line.bHasValue ? line.strName + "=" + line.strValue : line.strName;
            const bool bSectionLike = line.strName.size() > 1 && line.strName[1] == '[';
            if (bSectionLike && bInSection)
                report.Add<Finding::HASH_SECTION>(line.nLine, strLine.c_str(), strSection.c_str());
            else
                report.Add<Finding::HASH_KEY>(line.nLine, strLine.c_str(), line.strName.c_str());
            continue;
        }
        const int nKey = KnownKey(line.strName);
        if (!bInSection) {
            if (nKey >= 0)
                report.Add<Finding::KEY_OUTSIDE_SECTION>(line.nLine, kKeys[nKey]);
            continue;
        }
        if (nTool == 0)
            continue;
        const char* s = strSection.c_str();
        if (nKey < 0) {
            const int nMeant = MeantKey(line.strName);
            std::vector<WideSlip> slips = WideSlips(line.strName);
            std::string strHint;
            if (!slips.empty())
                strHint = "，" + NameSlips(slips);
            if (nMeant >= 0)
                strHint += Say("，看来应为 %s", kKeys[nMeant]);
            report.Add<Finding::KEY_UNKNOWN>(line.nLine, s, line.strName.c_str(), strHint.c_str());
            continue;
        }
        const SetupLine*& pFirst = used.used[nTool - 1][nKey];
        if (pFirst) {
            // The first one counts: never advise deleting it.
            if (pFirst->strValue == line.strValue)
                report.Add<Finding::KEY_REPEATED_SAME>(line.nLine, s, kKeys[nKey], pFirst->nLine, pFirst->nLine);
            else
                report.Add<Finding::KEY_REPEATED_DIFFERENT>(line.nLine, s, kKeys[nKey], pFirst->nLine, pFirst->nLine,
                                                            pFirst->strValue.c_str(), line.strValue.c_str(),
                                                            kKeys[nKey]);
            continue;
        }
        pFirst = &line;
    }
}

// Whether a value is GBK text shown in another code page and saved so:
// read as the reader gives it, and for a UTF-8 file as UTF-8 too.
bool ShownInOtherCodePage(const SetupText& setup, const SetupLine& line, UINT* pnCodePage, CString* pstrMeant)
{
    UINT nCodePage = 0;
    CString strMeant;
    std::wstring utf8;
    const bool bShown =
        ReadsAsShownGbk(line.strWideValue, &nCodePage, strMeant) ||
        ((setup.nEncoding == SetupEncoding::Utf8 || setup.nEncoding == SetupEncoding::Utf8Bom) &&
         WideFromUtf8(line.strValue.data(), static_cast<int>(line.strValue.size()), utf8) &&
         ReadsAsShownGbk(utf8, &nCodePage, strMeant));
    if (bShown && pnCodePage)
        *pnCodePage = nCodePage;
    if (bShown && pstrMeant)
        *pstrMeant = strMeant;
    return bShown;
}

// Text that is heard is checked like text that is opened: every value the
// launcher reads, the Description a screen reader speaks included.
void CheckHeardText(const SetupText& setup, const SetupLines& used, StickReport& report)
{
    for (int n = 0; n < TOOL_COUNT; ++n)
        for (int k : { KEY_PATH, KEY_DESCRIPTION, KEY_DEFAULT_PATH }) {
            const SetupLine* p = used.used[n][k];
            UINT nCodePage = 0;
            CString strMeant;
            if (!p)
                continue;
            if (ShownInOtherCodePage(setup, *p, &nCodePage, &strMeant))
                report.Add<Finding::SHOWN_IN_OTHER_CODE_PAGE>(
                    p->nLine, n + 1, kKeys[k], static_cast<LPCSTR>(strMeant), static_cast<int>(nCodePage),
                    k == KEY_DESCRIPTION ? "读屏软件会照那些字符念出它" : "这个路径找不到文件",
                    static_cast<LPCSTR>(strMeant));
            else if (k == KEY_DESCRIPTION && p->bWithoutGbk)
                report.Add<Finding::DESCRIPTION_WITHOUT_GBK>(p->nLine, n + 1);
        }
}

// The file's encoding: what it breaks, given the values the launcher uses
// and the reading that the files on the stick decide for it.
void CheckEncoding(const SetupText& setup, const ReadingVerdict& verdict, SetupLines& used, StickReport& report)
{
    // The first line of a used value that holds non-ASCII text.
    int nChineseLine = 0;
    for (int n = 0; n < TOOL_COUNT; ++n)
        for (int k : { KEY_PATH, KEY_DEFAULT_PATH }) {
            const SetupLine* p = used.used[n][k];
            if (p && HasNonAscii(p->strValue) && (nChineseLine == 0 || p->nLine < nChineseLine))
                nChineseLine = p->nLine;
        }
    // Values saved in two encodings: each one found only as UTF-8 is told,
    // and no rewrite of the whole file is offered.
    if (verdict.nReading == SetupReading::Mixed) {
        const std::string strOthers =
            verdict.nFirstGbkLine ? Say("这个文件里别的路径是 GBK（第 %d 行的按 GBK 读才找得到文件）", verdict.nFirstGbkLine)
                                  : std::string("这个文件里别处的文字不是 UTF-8 而是 GBK");
        for (int nLine : verdict.utf8Lines)
            for (int n = 0; n < TOOL_COUNT; ++n)
                for (int k : { KEY_PATH, KEY_DEFAULT_PATH })
                    if (used.used[n][k] && used.used[n][k]->nLine == nLine)
                        report.Add<Finding::VALUE_SAVED_AS_UTF8>(nLine, n + 1, kKeys[k], strOthers.c_str());
        CheckHeardText(setup, used, report);
        return;
    }
    switch (setup.nEncoding) {
    case SetupEncoding::Utf8Bom: {
        // Windows' profile reader takes the mark for text of the first line.
        const SetupLine* pFirst = setup.lines.empty() ? nullptr : &setup.lines[0];
        const bool bFirstSection = pFirst && pFirst->nLine == 1 && pFirst->nKind == SetupLine::Section &&
                                   ToolOfSection(pFirst->strName) > 0;
        if (bFirstSection)
            used.nToolHiddenByMark = ToolOfSection(pFirst->strName);
        const std::string strHidden =
            bFirstSection ? Say("，文件开头的这个标记会让它认不出第 1 行的节 [%s]", pFirst->strName.c_str()) : "";
        if (verdict.nReading == SetupReading::Gbk) {
            // Its paths are GBK although the mark says UTF-8: a rewrite would break them.
            if (bFirstSection)
                report.Add<Finding::BOM_GBK_PATHS>(verdict.nFirstLine, strHidden.c_str());
            break;
        }
        if (bFirstSection || nChineseLine)
            report.Add<Finding::BOM_BREAKS>(strHidden.c_str(),
                                            nChineseLine ? Say("，第 %d 行起的中文路径也会读错", nChineseLine).c_str() : "");
        else
            report.Add<Finding::BOM_HARMLESS>();
        break;
    }
    case SetupEncoding::Utf8:
        // Valid UTF-8 without a mark may well be GBK: the files decide.
        switch (verdict.nReading) {
        case SetupReading::Gbk:
        case SetupReading::Mixed:
            break;  // the launcher reads it right
        case SetupReading::Utf8:
            report.Add<Finding::UTF8_PATHS>(verdict.nFirstLine);
            break;
        case SetupReading::CannotTell:
            if (verdict.nDiffering > 0)
                report.Add<Finding::CANNOT_TELL_PATHS>(verdict.nFirstLine);
            else
                report.Add<Finding::CANNOT_TELL>(setup.nFirstUtf8Line);
            break;
        }
        break;
    case SetupEncoding::Utf16Le:
    case SetupEncoding::Utf16Be:
        // The profile reader reads UTF-16 with its mark as Unicode: it works.
        // A character of a used value that GBK has no form for comes out as
        // '?' (program text is GBK), so that value names no file.
        for (int n = 0; n < TOOL_COUNT; ++n)
            for (int k : { KEY_PATH, KEY_DEFAULT_PATH }) {
                const SetupLine* p = used.used[n][k];
                if (p && p->bWithoutGbk && !ShownInOtherCodePage(setup, *p, nullptr, nullptr))
                    report.Add<Finding::UTF16_WITHOUT_GBK>(p->nLine, n + 1, kKeys[k]);
            }
        if (setup.bHalfCharacter)
            report.Add<Finding::UTF16_HALF_CHARACTER>();
        break;
    case SetupEncoding::Ansi:
        break;
    }
    CheckHeardText(setup, used, report);
}

// No setup.ini: the original, or the new text, of a stopped --fix-encoding
// may lie beside it, and then is what to rename.
void CheckMissingSetup(const CString& strSetup, StickReport& report)
{
    const CString strBackup = strSetup + ".bak";
    const std::vector<CString> temps = LeftoverTempFiles(strSetup.Left(strSetup.ReverseFind('\\')));
    std::string strTemps;
    for (const CString& strTemp : temps)
        strTemps += Say("%s 是没有放进去的新文本，可以删掉。", static_cast<LPCSTR>(strTemp));
    if (Exists(strBackup) && !IsFolder(strBackup))
        report.Add<Finding::SETUP_ONLY_BACKUP>(static_cast<LPCSTR>(strBackup), kNotFoundBox,
                                               static_cast<LPCSTR>(strBackup), strTemps.c_str());
    else if (!temps.empty())
        report.Add<Finding::SETUP_ONLY_TEMP>(static_cast<LPCSTR>(temps.front()), kNotFoundBox,
                                             static_cast<LPCSTR>(temps.front()));
    else
        report.Add<Finding::NO_SETUP>(kNotFoundBox, static_cast<LPCSTR>(strSetup));
}

// Reads setup.ini: its encoding and its lines, as findings.
void CheckSetupFile(const StickOptions& options, const CString& strSetup, SetupText& setup, SetupLines& used,
                    StickReport& report, bool& bRead, std::string& strError)
{
    bRead = false;
    if (IsFolder(strSetup)) {
        report.Add<Finding::SETUP_IS_FOLDER>(static_cast<LPCSTR>(strSetup));
        return;
    }
    std::string bytes;
    DWORD nError = 0;
    ULONGLONG nSize = 0;
    if (!ReadFileBytes(strSetup, SETUP_MAX_BYTES, bytes, &nError, &nSize)) {
        if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND)
            CheckMissingSetup(strSetup, report);
        else if (nError == ERROR_FILE_TOO_LARGE)
            strError = Say("%s 有 %lu KB，远大于任何工具表（最多约 25 KB），不是正确的文件，没有检查；"
                           "请换成正确的 setup.ini。", static_cast<LPCSTR>(strSetup),
                           static_cast<unsigned long>(nSize / 1024));
        else
            report.Add<Finding::SETUP_UNREADABLE>(static_cast<LPCSTR>(strSetup), SystemMessage(nError).c_str());
        return;
    }
    bRead = true;

    setup = ParseSetupText(bytes);
    // What a stopped --fix-encoding left beside it: its new text, and the
    // copy of a file it had still to rewrite.
    const CString strBackup = strSetup + ".bak";
    if (setup.nEncoding != SetupEncoding::Ansi && Exists(strBackup) && !IsFolder(strBackup) &&
        WhatBackupIs(strBackup, strSetup, bytes) == BackupFound::COPY_OF_SETUP)
        report.Add<Finding::LEFTOVER_BACKUP>(static_cast<LPCSTR>(strBackup), static_cast<LPCSTR>(strBackup));
    for (const CString& strTemp : LeftoverTempFiles(strSetup.Left(strSetup.ReverseFind('\\'))))
        report.Add<Finding::LEFTOVER_TEMP>(static_cast<LPCSTR>(strTemp));
    if (setup.nBinaryLine != 0) {
        report.Add<Finding::SETUP_BINARY>(setup.nBinaryLine);
        return;  // its "lines" would only give noise
    }
    CheckLines(setup, used, report);
    CheckEncoding(setup, DecideReading(bytes, setup, options.strProgramDir, options.strSystemDrive), used, report);
}

// What a button's row shows of a text: never half a character.
std::string Shown(const CString& strText) { return std::string(WholeCharacters(strText)); }

// "C:\x 不存在" for a value that is set, "未设置" for one that is not.
std::string WhereNot(const CString& strBase, const CString& strValue)
{
    // Nothing is looked up on the disk here. The caller must already know that the value led to no
    // file, and it puts the name of the key in front of the phrase.
    if (strValue.IsEmpty())
        return "未设置";
    return "的 " + Shown(ToolCandidate(strBase, strValue)) + " 不存在";
}

// Gives the part of strPath below strBase, ignoring case: for base "E:" and path "E:\Tools\a.exe"
// it is "Tools\a.exe". Empty when the path is not below the base.
CString RelativeTo(const CString& strBase, const CString& strPath)
{
    // The backslash at the end makes the match stop at a whole folder name; without it "E:\App"
    // would also fit "E:\Apps\a.exe". A drive root such as "E:\" has one already and must not get
    // a second.
    const CString strPrefix = strBase.GetLength() == 3 && strBase[2] == '\\' ? strBase : strBase + "\\";
    // The path must be longer than the prefix, so the base folder itself gives an empty result.
    if (strPath.GetLength() > strPrefix.GetLength() && strPath.StartsWithNoCase(strPrefix))
        return strPath.Mid(strPrefix.GetLength());
    return CString();
}

CString SystemFolder(BOOL bWindows)
{
    WCHAR wsz[MAX_PATH + 1] = {};
    if (bWindows)
        ::GetWindowsDirectoryW(wsz, MAX_PATH);
    else
        ::GetSystemDirectoryW(wsz, MAX_PATH);
    CString strFolder;
    PathFromWide(wsz, strFolder);  // empty when it cannot be program text
    return strFolder;
}

// The value with its %VARIABLE%s expanded here, or "" when none can be.
CString Expanded(const CString& strValue)
{
    CWideText value(strValue);
    WCHAR wsz[2048] = {};
    DWORD n = ::ExpandEnvironmentStringsW(value, wsz, 2048);
    if (n == 0 || n > 2048)
        return CString();
    CString strExpanded;
    PathFromWide(wsz, strExpanded);  // a folder GBK cannot hold: none to suggest
    return strExpanded;
}

// The first %NAME% in a value, or "".
std::string VariableIn(const std::string& v)
{
    // Takes percent signs in pairs, from the left. "%TEMP%\a.exe" gives "%TEMP%", and a lone sign
    // as in "100%.exe" gives nothing. An empty pair "%%" is passed over and the search goes on
    // behind it.
    size_t a = v.find('%');
    while (a != std::string::npos) {
        size_t b = v.find('%', a + 1);
        if (b == std::string::npos)
            return std::string();
        if (b > a + 1)
            return v.substr(a, b - a + 1);
        a = v.find('%', b + 1);
    }
    return std::string();
}

// The checks of one value the launcher uses (Path or DefaultPath): what it
// makes of the text, before any file is looked for.
void CheckValue(const StickOptions& options, const ButtonRow& row, const SetupLine& line, int nKey,
                StickReport& report)
{
    const std::string& v = line.strValue;
    const std::string s = Say("Tools_%d", row.nButton);
    const char* k = kKeys[nKey];
    const int l = line.nLine;
    const CString& strBase = nKey == KEY_DEFAULT_PATH ? options.strSystemDrive : options.strProgramDir;
    const CString strValue = v.c_str();
    const CString strCandidate = ToolCandidate(strBase, strValue);
    const bool bChosen = row.choice.nSource != ToolChoice::NOT_FOUND &&
                         row.choice.strFile == strCandidate;
    if (v.size() > TOOL_VALUE_MAX_BYTES)
        report.Add<Finding::VALUE_TOO_LONG>(l, s.c_str(), k, static_cast<int>(v.size()));
    if (v.find_first_of(line.bWithoutGbk ? "*" : "*?") != std::string::npos)
        report.Add<Finding::VALUE_WILDCARD>(l, s.c_str(), k);
    if (v.compare(0, 2, "\\\\") == 0)
        report.Add<Finding::VALUE_NETWORK>(l, s.c_str(), k, BaseOfKey(nKey));
    else if (!v.empty() && v[0] == '\\')
        report.Add<Finding::VALUE_LEADING_BACKSLASH>(l, s.c_str(), k, BaseOfKey(nKey));
    else if (v.size() >= 2 && v[1] == ':' && isalpha(static_cast<unsigned char>(v[0])))
        report.Add<Finding::VALUE_DRIVE_LETTER>(l, s.c_str(), k, v[0], BaseOfKey(nKey), BaseOfKey(nKey));

    // The working directory is cut at the last backslash only.
    if (v.find('/') != std::string::npos) {
        const int nOwn = std::max(strCandidate.ReverseFind('\\'), strCandidate.ReverseFind('/'));
        CString strOwn = strCandidate.Left(nOwn);
        if (bChosen && row.choice.strDirectory.CompareNoCase(strOwn) != 0)
            report.Add<Finding::VALUE_SLASH_WRONG_FOLDER>(l, s.c_str(), k, Shown(row.choice.strDirectory).c_str(),
                                                          Shown(strOwn).c_str());
        else if (!bChosen)
            report.Add<Finding::VALUE_SLASH>(l, s.c_str(), k);
    }

    // Environment variables are not expanded: the text is looked for as it stands.
    const std::string strVariable = VariableIn(v);
    if (!strVariable.empty()) {
        const CString strExpanded = Expanded(strValue);
        std::string strInstead;
        const CString strOnSystem = RelativeTo(options.strSystemDrive, strExpanded);
        if (strExpanded.Find('%') < 0 && !strOnSystem.IsEmpty())
            strInstead = Say("在本机它是 %s，请写成 DefaultPath=%s（相对于系统盘）", Shown(strExpanded).c_str(),
                             Shown(strOnSystem).c_str());
        else if (strExpanded.Find('%') < 0 && !strExpanded.IsEmpty())
            strInstead = Say("在本机它是 %s，请写成相对于%s的路径，不用环境变量", Shown(strExpanded).c_str(),
                             BaseOfKey(nKey));
        else
            strInstead = Say("请写出相对于%s的实际路径，不用环境变量", BaseOfKey(nKey));
        report.Add<Finding::VALUE_VARIABLE>(l, s.c_str(), k, strVariable.c_str(), Shown(strCandidate).c_str(),
                                            strInstead.c_str());
    }

    // Full-width characters where ASCII was meant: only where no such file exists.
    std::vector<WideSlip> slips = WideSlips(v);
    if (!slips.empty() && !bChosen && !Exists(strCandidate))
        report.Add<Finding::VALUE_FULL_WIDTH>(l, s.c_str(), k, NameSlips(slips).c_str());
}

// DefaultPath as a 32-bit program sees the system drive of 64-bit Windows:
// Windows\System32 is redirected to SysWOW64, and 32-bit tools live in
// Program Files (x86). Said when the value names nothing here while the
// other view has the file.
void CheckSystemViews(const StickOptions& options, const ButtonRow& row, const SetupLine* pLine,
                      StickReport& report)
{
    if (row.strDefaultPath.IsEmpty() || options.bStickOnly)
        return;
    const CString strCandidate = ToolCandidate(options.strSystemDrive, row.strDefaultPath);
    if (Exists(strCandidate))
        return;
    const int n = row.nButton;
    LPCSTR c = row.strCaption;
    const int l = pLine ? pLine->nLine : 0;
    const std::string strWhere = l ? Say("第 %d 行的 ", l) : std::string();
    const bool bWow64 = RunningUnderWow64() != FALSE;

    const CString strSystem = SystemFolder(FALSE);
    const CString strInSystem = RelativeTo(strSystem, strCandidate);
    if (bWow64 && !strInSystem.IsEmpty()) {
        const CString strNative = SystemFolder(TRUE) + "\\Sysnative\\" + strInSystem;
        if (Exists(strNative))
            report.Add<Finding::SYSTEM32_ONLY_64_BIT>(n, c, strWhere.c_str(), Shown(strCandidate).c_str(),
                                                      Shown(RelativeTo(options.strSystemDrive, strNative)).c_str());
    }
    CString strLower = row.strDefaultPath;
    strLower.MakeLower();
    if (!bWow64 && strLower.Find("sysnative") >= 0 && row.choice.nSource == ToolChoice::NOT_FOUND) {
        report.Add<Finding::SYSNATIVE_ON_32_BIT>(n, c, strWhere.c_str());
    }

    // Program Files and Program Files (x86), either way round.
    static const char kPlain[] = "Program Files\\";
    static const char kX86[] = "Program Files (x86)\\";
    CString strOther;
    if (row.strDefaultPath.StartsWithNoCase(kX86))
        strOther = CString(kPlain) + row.strDefaultPath.Mid(static_cast<int>(strlen(kX86)));
    else if (row.strDefaultPath.StartsWithNoCase(kPlain))
        strOther = CString(kX86) + row.strDefaultPath.Mid(static_cast<int>(strlen(kPlain)));
    if (!strOther.IsEmpty() && Exists(ToolCandidate(options.strSystemDrive, strOther)))
        report.Add<Finding::PROGRAM_FILES_OTHER>(n, c, strWhere.c_str(), Shown(strCandidate).c_str(),
                                                 Shown(ToolCandidate(options.strSystemDrive, strOther)).c_str(),
                                                 Shown(strOther).c_str());
}

// Why Windows will not run a program, and what a click then shows; "" when it runs.
std::string ProgramFaultText(ProgramFault nFault)
{
    // Each text continues a sentence, so the caller must put the name of the file in front of it.
    // There is no default case; NONE falls through to the empty string at the end.
    switch (nFault) {
    case ProgramFault::NONE: break;
    case ProgramFault::EMPTY:
        return "是 0 字节的空文件，不是程序（可能没有复制完整）：在 Windows 上点击会提示它不是有效的应用程序，"
               "工具不会启动；请放入完整的程序文件。";
    case ProgramFault::NOT_WINDOWS:
        return "不是 Windows 程序（文件开头没有程序的标记：可能是改了扩展名的别的文件，或没有复制完整）："
               "在 Windows 上点击会提示它不是有效的应用程序；请放入真正的程序文件。";
    case ProgramFault::DOS:
        return "是 16 位的 DOS 程序：64 位 Windows 不能运行它，点击会提示它不兼容；请换成 Windows 程序。";
    case ProgramFault::LIBRARY:
        return "不是程序而是程序库（DLL）：点击会提示它不是有效的应用程序；请让路径指向程序本身。";
    case ProgramFault::OTHER_CPU:
        return "是为别的处理器编译的程序：32 位和 64 位的 x86 Windows 都不能运行它；请换成 x86 或 x64 版本。";
    // This one depends on where the program will be used, so CheckShellOpen filters it before
    // asking for the text.
    case ProgramFault::ONLY_64_BIT:
        return "是 64 位程序：在 32 位 Windows 上点击会提示它不是有效的应用程序（64 位 Windows 上能运行）；"
               "如果盘也要在 32 位 Windows 上用，请换成 32 位版本。";
    }
    return std::string();
}

// The findings about what the shell does with the chosen file.
void CheckShellOpen(const StickOptions& options, const ButtonRow& row, StickReport& report)
{
    const int n = row.nButton;
    LPCSTR c = row.strCaption;
    const std::string f = Shown(row.choice.strFile);
    const ShellOpen& open = row.open;
    switch (open.nKind) {
    case ShellOpen::RUNS_PROGRAM:
        // A program of this machine's own is built for this machine; only
        // the stick's own programs travel to a 32-bit Windows.
        if (open.nFault != ProgramFault::NONE &&
            (open.nFault != ProgramFault::ONLY_64_BIT || row.choice.nSource == ToolChoice::PROGRAM_DIR))
            report.Add<Finding::TOOL_CANNOT_RUN>(n, c, f.c_str(), ProgramFaultText(open.nFault).c_str());
        return;
    case ShellOpen::RUNS_SCRIPT:
    case ShellOpen::OPENS_DOCUMENT:
        return;
    case ShellOpen::OPENS_FOLDER:
        report.Add<Finding::OPENS_FOLDER>(n, c, f.c_str());
        return;
    case ShellOpen::NO_PROGRAM:
        report.Add<Finding::NO_PROGRAM>(n, c, f.c_str());
        return;
    case ShellOpen::NO_EXTENSION:
        report.Add<Finding::NO_EXTENSION>(n, c, f.c_str());
        return;
    case ShellOpen::FOLLOWS_LINK:
        break;
    }

    // A shortcut: the shell starts its target, in the link's working directory.
    if (!open.bLinkRead) {
        report.Add<Finding::LINK_UNREADABLE>(n, c, f.c_str());
        return;
    }
    if (open.strTarget.IsEmpty())
        return;  // a link to something that is no file (a system folder): nothing to say about it
    const std::string t = Shown(open.strTarget);
    if (!open.bTargetExists) {
        report.Add<Finding::LINK_TARGET_MISSING>(n, c, f.c_str(), t.c_str());
        return;
    }
    const CString strOnStick = RelativeTo(options.strProgramDir, open.strTarget);
    const CString strOnSystem = RelativeTo(options.strSystemDrive, open.strTarget);
    const bool bTargetOnStickDrive = open.strTarget.GetLength() >= 2 && options.strProgramDir.GetLength() >= 2 &&
                                     open.strTarget.Left(2).CompareNoCase(options.strProgramDir.Left(2)) == 0;
    if (!strOnStick.IsEmpty())
        report.Add<Finding::LINK_TO_STICK>(n, c, f.c_str(), t.c_str(), Shown(strOnStick).c_str());
    else if (!strOnSystem.IsEmpty())
        report.Add<Finding::LINK_TO_SYSTEM_DRIVE>(n, c, f.c_str(), t.c_str(),
                                                  static_cast<LPCSTR>(options.strSystemDrive),
                                                  Shown(strOnSystem).c_str());
    else if (bTargetOnStickDrive)
        report.Add<Finding::LINK_TO_STICK_DRIVE>(n, c, f.c_str(), t.c_str());
    else
        report.Add<Finding::LINK_TO_THIS_MACHINE>(n, c, f.c_str(), t.c_str());
    if (open.nTargetKind == ShellOpen::RUNS_PROGRAM && open.nFault != ProgramFault::NONE &&
        (open.nFault != ProgramFault::ONLY_64_BIT || bTargetOnStickDrive))
        report.Add<Finding::LINK_TARGET_CANNOT_RUN>(n, c, t.c_str(), ProgramFaultText(open.nFault).c_str());
}

void CheckButton(const StickOptions& options, const ButtonRow& row, const SetupLines& lines,
                 StickReport& report)
{
    const int n = row.nButton;
    LPCSTR pszCaption = row.strCaption;
    for (int k : { KEY_PATH, KEY_DEFAULT_PATH })
        if (const SetupLine* pLine = lines.used[n - 1][k])
            CheckValue(options, row, *pLine, k, report);
    CheckSystemViews(options, row, lines.used[n - 1][KEY_DEFAULT_PATH], report);

    const bool bConfigured = !row.strPath.IsEmpty() || !row.strDefaultPath.IsEmpty();
    switch (row.choice.nSource) {
    case ToolChoice::NOT_FOUND: {
        if (!bConfigured) {
            // A section that the mark hides is told with the encoding, whose
            // mend brings it back; where the system's reader reads the mark
            // (Wine's does), the button is configured and not here.
            if (lines.nToolHiddenByMark == n)
                return;
            // Every button is always shown, configured or not.
            const std::string strMissing = row.bSection ? Say("的 [Tools_%d] 没有 Path 和 DefaultPath", n)
                                                        : Say("没有 [Tools_%d] 这一节", n);
            report.Add<Finding::BUTTON_NOT_CONFIGURED>(n, pszCaption, strMissing.c_str(), kNotFoundBox, n);
            return;
        }
        std::string strWhy;
        if (options.bStickOnly)
            strWhy = "Path " + WhereNot(options.strProgramDir, row.strPath) + "（DefaultPath 不算）";
        else
            strWhy = "DefaultPath " + WhereNot(options.strSystemDrive, row.strDefaultPath) + "，Path " +
                     WhereNot(options.strProgramDir, row.strPath);
        report.Add<Finding::BUTTON_FILE_MISSING>(n, pszCaption, strWhy.c_str(), kNotFoundBox);
        return;
    }
    case ToolChoice::SYSTEM_DRIVE: {
        ToolChoice onStick = ChooseToolFile(CString(), CString(), options.strProgramDir, row.strPath);
        if (onStick.nSource == ToolChoice::NOT_FOUND)
            report.Add<Finding::BUTTON_ONLY_ON_THIS_MACHINE>(n, pszCaption, Shown(row.choice.strFile).c_str(),
                                                             WhereNot(options.strProgramDir, row.strPath).c_str());
        break;
    }
    case ToolChoice::PROGRAM_DIR:
        break;
    }
    CheckShellOpen(options, row, report);
}

// The launcher itself must sit in the folder: otherwise nobody clicks these buttons.
void CheckLauncher(const CString& strRoot, StickReport& report)
{
    const CString strLauncher = strRoot + "\\" + kLauncherName;
    const DWORD nAttributes = Attributes(strLauncher);
    if (nAttributes == INVALID_FILE_ATTRIBUTES || (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        report.Add<Finding::NO_LAUNCHER>(static_cast<LPCSTR>(strRoot), kLauncherName);
        return;
    }
    const ProgramFault nFault = CheckProgramFile(strLauncher);
    if (nFault != ProgramFault::NONE && nFault != ProgramFault::DOS)
        report.Add<Finding::LAUNCHER_CANNOT_RUN>(static_cast<LPCSTR>(strLauncher), ProgramFaultText(nFault).c_str());
}

// Say and FillIn: the format filled in as program text.
std::string SayV(LPCSTR pszFormat, va_list args)
{
    CString str;
    str.FormatV(pszFormat, args);
    return std::string(static_cast<LPCSTR>(str), str.GetLength());
}

} // namespace

std::string FillIn(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string str = SayV(pszFormat, args);
    va_end(args);
    return str;
}

std::string Say(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string str = SayV(pszFormat, args);
    va_end(args);
    return str;
}

std::string SystemMessage(DWORD nError)
{
    WCHAR wszText[512] = {};
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, nError, 0,
                               wszText, 512, nullptr);
    // Without its full stop (a Chinese system's is 。): the sentence it goes into ends itself.
    while (n > 0 && n < 512 && (wszText[n - 1] == L'\n' || wszText[n - 1] == L'\r' || wszText[n - 1] == L' ' ||
                                wszText[n - 1] == L'.' || wszText[n - 1] == L'\x3002'))
        --n;
    std::string strText(TextFromWide(wszText, n < 512 ? static_cast<int>(n) : 0));
    if (strText.empty())
        strText = Say("错误 %lu", static_cast<unsigned long>(nError));
    return strText;
}

// Drops a lead byte that has lost its second byte at the end of the text, as happens when a value
// is cut to the buffer. Text that ends on a whole character comes back unchanged.
CString WholeCharacters(const CString& strText)
{
    LPCSTR p = strText;
    LPCSTR pEnd = p + strText.GetLength();
    while (p < pEnd) {
        // A text of 1,023 bytes whose last byte is a lead byte comes back with 1,022.
        if (IsLeadByte(static_cast<BYTE>(*p)) && p + 1 == pEnd)
            return strText.Left(static_cast<int>(p - static_cast<LPCSTR>(strText)));
        // The walk has to start at the front and go by whole characters. A second byte can have
        // the value of a lead byte, so the last byte alone does not tell which it is.
        p = NextChar(p);
    }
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
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW(CWideText(strRoot + "\\*"), &found);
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

    CheckLauncher(strRoot, report);
    CheckFolderDlls(strRoot, report);
    const CString strToolFolder = ToolFolderPath(strRoot);
    const CString strSetup = SetupFilePath(strRoot);
    bool bRead = false;
    SetupText setup;
    SetupLines lines;
    // An unpacker that read the archive's names in another code page leaves
    // the two Chinese names misread beside the launcher.
    MisreadName folder, guide;
    const bool bGuideMisread = !Exists(strRoot + "\\" + kGuideName) &&
                               FindMisreadName(strRoot, kGuideName, FALSE, guide);
    const std::string strRenameGuide =
        bGuideMisread ? Say("，把说明“%s”改名为“%s”", static_cast<LPCSTR>(guide.strShown), kGuideName) : "";
    if (!IsFolder(strToolFolder) && FindMisreadName(strRoot, kToolFolderName, TRUE, folder))
        report.Add<Finding::TOOL_FOLDER_MISREAD>(static_cast<LPCSTR>(folder.strShown), folder.pszStored,
                                                 static_cast<int>(folder.nCodePage), folder.pszReader, kNotFoundBox,
                                                 strRenameGuide.c_str());
    else if (!IsFolder(strToolFolder))
        report.Add<Finding::NO_TOOL_FOLDER>(static_cast<LPCSTR>(strToolFolder), kNotFoundBox);
    else
        CheckSetupFile(options, strSetup, setup, lines, report, bRead, strError);
    if (bGuideMisread && IsFolder(strToolFolder))
        report.Add<Finding::GUIDE_MISREAD>(static_cast<LPCSTR>(guide.strShown), guide.pszStored,
                                           static_cast<int>(guide.nCodePage), guide.pszReader);
    if (!strError.empty())
        return FALSE;

    // The launcher's own reading of the values, the file read once.
    const ToolTableFile table(strSetup);
    bool bAnyConfigured = false;
    for (int n = 1; n <= TOOL_COUNT; ++n) {
        ButtonRow row;
        row.nButton = n;
        row.strCaption = ToolCaption(n - 1);
        row.bSection = lines.bSection[n - 1];
        table.ReadToolValues(n, row.strPath, row.strDescription, row.strDefaultPath);
        row.choice = ChooseToolFile(options.strSystemDrive,
                                    options.bStickOnly ? CString() : row.strDefaultPath,
                                    strRoot, row.strPath);
        if (row.choice.nSource != ToolChoice::NOT_FOUND) {
            row.bFolder = IsFolder(row.choice.strFile);
            row.open = WhatTheShellDoes(row.choice.strFile, row.bFolder);
        }
        bAnyConfigured = bAnyConfigured || !row.strPath.IsEmpty() || !row.strDefaultPath.IsEmpty();
        report.rows.push_back(row);
        // A cut Description changes nothing anybody sees: the window never shows it.
        if (const SetupLine* pLine = lines.used[n - 1][KEY_DESCRIPTION])
            if (pLine->strValue.size() > TOOL_VALUE_MAX_BYTES)
                report.Add<Finding::DESCRIPTION_CUT>(pLine->nLine, n, static_cast<int>(pLine->strValue.size()));
    }
    if (!bRead || !bAnyConfigured) {
        // One finding for all eight buttons.
        if (bRead)
            report.Add<Finding::NOTHING_CONFIGURED>(kNotFoundBox);
        CheckSeal(options, report);
        return TRUE;
    }
    for (const ButtonRow& row : report.rows)
        CheckButton(options, row, lines, report);
    CheckSeal(options, report);
    return TRUE;
}

std::string FormatReport(const StickOptions& options, const StickReport& report)
{
    std::string out;
    out += Say("检查盘 %s（本机系统盘 %s，%s）%s\r\n", static_cast<LPCSTR>(options.strProgramDir),
               static_cast<LPCSTR>(options.strSystemDrive),
               RunningUnderWow64() ? "64 位 Windows" : "32 位 Windows",
               options.bStickOnly ? "，按什么都没装的电脑算：只看 Path" : "");
    out += Say("工具表 %s\r\n", static_cast<LPCSTR>(SetupFilePath(options.strProgramDir)));
    if (!report.strSeal.empty())
        out += report.strSeal + "\r\n";
    for (const ButtonRow& row : report.rows) {
        const ToolChoice& c = row.choice;
        const ShellOpen& open = row.open;
        out += Say("\r\n按钮 %d %s\r\n", row.nButton, static_cast<LPCSTR>(row.strCaption));
        if (c.nSource == ToolChoice::NOT_FOUND) {
            out += Say("  点击：显示错误框“%s”\r\n", kNotFoundBox);
        } else {
            LPCSTR pszWhat = row.bFolder ? "打开文件夹" : open.nKind == ShellOpen::FOLLOWS_LINK ? "打开快捷方式" : "打开";
            out += Say("  点击：%s %s（%s）\r\n", pszWhat, Shown(c.strFile).c_str(),
                       c.nSource == ToolChoice::SYSTEM_DRIVE ? "系统盘上的 DefaultPath" : "盘上的 Path");
            switch (open.nKind) {
            case ShellOpen::FOLLOWS_LINK:
                if (!open.bLinkRead) {
                    out += "  结果：快捷方式读不出来\r\n";
                    break;
                }
                out += Say("  快捷方式的目标：%s%s\r\n", Shown(open.strTarget).c_str(),
                           open.strTarget.IsEmpty() ? "（不是文件）" : open.bTargetExists ? "" : "（不存在）");
                if (!open.strArguments.IsEmpty())
                    out += Say("  参数：%s\r\n", Shown(open.strArguments).c_str());
                if (!open.strLinkDir.IsEmpty())
                    out += Say("  工作文件夹：%s（快捷方式里写的）\r\n", Shown(open.strLinkDir).c_str());
                else
                    out += "  工作文件夹：启动器自己的当前文件夹（快捷方式里没有写起始位置；"
                           "从资源管理器双击 Velmora.exe 时是它所在的文件夹）\r\n";
                break;
            case ShellOpen::OPENS_DOCUMENT:
                out += Say("  工作文件夹：%s\r\n", Shown(c.strDirectory).c_str());
                out += Say("  打开它的程序：%s\r\n", Shown(open.strProgram).c_str());
                break;
            case ShellOpen::NO_PROGRAM:
            case ShellOpen::NO_EXTENSION:
                out += Say("  工作文件夹：%s\r\n", Shown(c.strDirectory).c_str());
                out += "  打开它的程序：本机没有，Windows 会问用哪个程序打开\r\n";
                break;
            default:
                out += Say("  工作文件夹：%s\r\n", Shown(c.strDirectory).c_str());
                if (open.nFault != ProgramFault::NONE)
                    out += "  结果：Windows 不能运行它（见下面的问题）\r\n";
                break;
            }
        }
        if (!row.strDescription.IsEmpty())
            out += Say("  说明：%s\r\n", Shown(row.strDescription).c_str());
    }
    out += "\r\n";
    if (report.findings.empty()) {
        out += "没有发现问题。\r\n";
    } else {
        out += Say("发现 %d 个问题：\r\n", static_cast<int>(report.findings.size()));
        for (size_t i = 0; i < report.findings.size(); ++i)
            out += Say("%d. %s\r\n", static_cast<int>(i + 1), report.findings[i].c_str());
    }
    if (!report.notes.empty()) {
        out += Say("\r\n另有 %d 条提示（不影响点击）：\r\n", static_cast<int>(report.notes.size()));
        for (size_t i = 0; i < report.notes.size(); ++i)
            out += Say("%d. %s\r\n", static_cast<int>(i + 1), report.notes[i].c_str());
    }
    return out;
}
