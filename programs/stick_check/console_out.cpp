// WriteOut, WrapToColumns, WaitForKeyIfAlone (see console_out.h).
#include "programs/stick_check/console_out.h"

#include "framework/code_page.h"

#include <vector>

namespace {

bool IsConsole(HANDLE h)
{
    DWORD nMode = 0;
    return ::GetConsoleMode(h, &nMode) != FALSE;
}

// Columns a console gives a line: its window's width, at most its buffer's.
int ConsoleColumns(HANDLE hOut)
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!::GetConsoleScreenBufferInfo(hOut, &info))
        return 0;
    int nWindow = info.srWindow.Right - info.srWindow.Left + 1;
    return nWindow > 0 && nWindow < info.dwSize.X ? nWindow : info.dwSize.X;
}

void WriteAll(HANDLE hOut, const std::string& bytes)
{
    for (size_t nDone = 0; nDone < bytes.size();) {
        DWORD nWritten = 0;
        if (!::WriteFile(hOut, bytes.data() + nDone, static_cast<DWORD>(bytes.size() - nDone), &nWritten,
                         nullptr) || nWritten == 0)
            return;  // a closed pipe: nothing more to tell anyone
        nDone += nWritten;
    }
}

void WriteConsoleText(HANDLE hOut, const std::string& strText)
{
    // A console may refuse one write much above 64 KB, so a long report
    // goes in pieces that never split a surrogate pair.
    const size_t kPiece = 8192;
    CWideText wide(strText.data(), static_cast<int>(strText.size()));
    const std::wstring& text = wide.Text();
    for (size_t nDone = 0; nDone < text.size();) {
        size_t n = text.size() - nDone < kPiece ? text.size() - nDone : kPiece;
        if (n == kPiece && IS_HIGH_SURROGATE(text[nDone + n - 1]))
            --n;
        DWORD nWritten = 0;
        if (!::WriteConsoleW(hOut, text.data() + nDone, static_cast<DWORD>(n), &nWritten, nullptr) ||
            nWritten == 0)
            return;
        nDone += nWritten;
    }
}

// Whether nothing has been written to this handle yet: a disk file at its
// start (not one that >> appends to).
bool AtStartOfFile(HANDLE hOut)
{
    if (::GetFileType(hOut) != FILE_TYPE_DISK)
        return false;
    LARGE_INTEGER zero = {}, pos = {};
    return ::SetFilePointerEx(hOut, zero, &pos, FILE_CURRENT) && pos.QuadPart == 0;
}

// Width in columns of a hanging indent: the line's blanks, then "12. ".
size_t HangingIndent(const std::string& line)
{
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos)
        return 0;
    size_t j = i;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9')
        ++j;
    if (j > i && line.compare(j, 2, ". ") == 0)
        return j + 2;
    return i;
}

void WrapLine(const std::string& line, size_t nWidth, std::string& out)
{
    const size_t nIndent = HangingIndent(line);
    if (line.size() <= nWidth || nIndent + 8 > nWidth) {
        out += line;
        return;
    }
    size_t nStart = 0;
    size_t nLimit = nWidth;  // columns this piece may take, its indent included
    std::string strLead;     // what goes before the piece
    while (line.size() - nStart > nLimit - strLead.size()) {
        const size_t nRoom = nLimit - strLead.size();
        // The last character boundary that fits, and the last good break:
        // after a blank, next to a double-byte character, or after a backslash.
        size_t nFit = nStart, nGood = 0;
        for (size_t i = nStart; i < line.size();) {
            const size_t nChar = IsLeadByte(static_cast<BYTE>(line[i])) && i + 1 < line.size() ? 2 : 1;
            if (i + nChar - nStart > nRoom)
                break;
            const bool bDouble = nChar == 2;
            const size_t nNext = i + nChar;
            const bool bNextDouble = nNext < line.size() && IsLeadByte(static_cast<BYTE>(line[nNext]));
            if (line[i] == ' ' || line[i] == '\\' || bDouble || bNextDouble)
                nGood = nNext;
            nFit = nNext;
            i = nNext;
        }
        // A good break in the last third of the room keeps words whole.
        size_t nBreak = nGood > nStart && nGood - nStart >= nRoom * 2 / 3 ? nGood : nFit;
        if (nBreak == nStart)
            nBreak = nFit > nStart ? nFit : nStart + 1;
        out += strLead + line.substr(nStart, nBreak - nStart) + "\r\n";
        nStart = nBreak;
        while (nStart < line.size() && line[nStart] == ' ')
            ++nStart;
        strLead.assign(nIndent, ' ');
    }
    out += strLead + line.substr(nStart);
}

} // namespace

std::string WrapToColumns(const std::string& strText, int nColumns)
{
    if (nColumns < 2)
        return strText;
    const size_t nWidth = static_cast<size_t>(nColumns - 1);
    std::string out;
    for (size_t nStart = 0; nStart < strText.size();) {
        size_t nEnd = strText.find('\n', nStart);
        const bool bEnd = nEnd != std::string::npos;
        if (!bEnd)
            nEnd = strText.size();
        std::string line = strText.substr(nStart, nEnd - nStart);
        const bool bCr = !line.empty() && line.back() == '\r';
        if (bCr)
            line.pop_back();
        WrapLine(line, nWidth, out);
        if (bEnd)
            out += bCr ? "\r\n" : "\n";
        nStart = nEnd + 1;
    }
    return out;
}

void WriteOut(DWORD nStdHandle, const std::string& strText)
{
    HANDLE hOut = ::GetStdHandle(nStdHandle);
    if (hOut == nullptr || hOut == INVALID_HANDLE_VALUE || strText.empty())
        return;

    if (IsConsole(hOut)) {
        WriteConsoleText(hOut, WrapToColumns(strText, ConsoleColumns(hOut)));
        return;
    }

    // Redirected, the text is for a file or another program. On a machine
    // whose ANSI code page is 936 that is GBK, as ever (or the console's
    // code page, when the user switched the console to another). Elsewhere
    // the machine's own code page (1252, 950, 932, ...) has no form for most
    // of our simplified characters, so a report in it would be question
    // marks; the file is written in UTF-8 instead, which holds every
    // character, with a byte-order mark at the start of a file so that
    // Notepad (from Windows XP on) and the other editors of such a machine
    // open it as UTF-8 rather than in their ANSI code page. On a UTF-8
    // machine (65001) that is its own code page anyway.
    if (MachineUsesProgramCodePage()) {
        const UINT nCodePage = ::GetConsoleOutputCP();
        if (nCodePage != 0 && nCodePage != PROGRAM_CODE_PAGE) {
            CWideText wide(strText.data(), static_cast<int>(strText.size()));
            WriteAll(hOut, BytesFromWide(wide.Text(), nCodePage));
        } else {
            WriteAll(hOut, strText);
        }
        return;
    }
    CWideText wide(strText.data(), static_cast<int>(strText.size()));
    std::string bytes = BytesFromWide(wide.Text(), CP_UTF8);
    if (AtStartOfFile(hOut))
        bytes.insert(0, "\xEF\xBB\xBF");
    WriteAll(hOut, bytes);
}

void WaitForKeyIfAlone()
{
    // A console that others share (a command prompt) stays open after us; a
    // console without a window (a program started hidden) has nobody to
    // press a key; and without console input no key can come.
    DWORD pids[2] = {};
    HANDLE hIn = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE hOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (::GetConsoleProcessList(pids, 2) != 1 || ::GetConsoleWindow() == nullptr || !IsConsole(hIn) ||
        !IsConsole(hOut))
        return;
    WriteOut(STD_OUTPUT_HANDLE, "\r\n按任意键关闭这个窗口。");
    ::FlushConsoleInputBuffer(hIn);
    for (;;) {
        INPUT_RECORD record = {};
        DWORD nRead = 0;
        if (!::ReadConsoleInputW(hIn, &record, 1, &nRead) || nRead == 0)
            return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
            return;
    }
}
