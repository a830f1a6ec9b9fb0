// The world of the stick-check tests (see stick_check_run.h).
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"
#include "tests/support/e2e_user.h"
#include "tests/support/test_bed.h"

#include <objbase.h>
#include <shlobj.h>
#include <string.h>

namespace sc {

// Runs StickCheck.exe and the launcher as child processes on temporary stick folders and turns
// what they write or show into values a test can compare. A StickFolder owns the files on disk,
// and its Check goes through RunCheck to RunCheckIn, which redirects both output streams to files,
// reads them back and deletes them. The report is held as program text, so CheckRun can cut it
// into button rows, findings and notes, and TargetOfRow takes a row apart further. LauncherRun
// drives the real launcher window through posted messages, for comparing a click with what the
// report said.
const char kToolFolder[] = "驱动和软件";
const char kNotFound[] = "没有找到配置的可执行程序!";

std::string CheckExe() { return e2e::NativePath(STICK_CHECK_EXE); }
std::string LauncherExe() { return e2e::NativePath(STICK_VELMORA_EXE); }
std::string MarkerExe() { return e2e::NativePath(STICK_MARKER_EXE); }
std::string DemoDir() { return e2e::NativePath(STICK_DEMO_DIR); }

// Works on UTF-16 units, so a surrogate pair comes out as two units in their order. "A" gives FF
// FE 41 00, or FE FF 00 41 with bBigEndian.
std::string Utf16Bytes(const std::u16string& text, bool bBigEndian)
{
    std::string bytes = bBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t ch : text) {
        char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>(ch >> 8);
        // The braced list keeps zero bytes, which a C string would end at; every ASCII character
        // has one.
        bytes += bBigEndian ? std::string{ hi, lo } : std::string{ lo, hi };
    }
    return bytes;
}

std::string Utf8FromGbk(const std::string& gbk)
{
    CWideText wide(gbk.data(), static_cast<int>(gbk.size()));
    return BytesFromWide(wide.Text(), CP_UTF8);
}

std::string GbkFromUtf8(const std::string& utf8)
{
    std::wstring text;
    // Invalid UTF-8 gives "", which a caller cannot tell from empty input.
    if (!WideFromUtf8(utf8.data(), static_cast<int>(utf8.size()), text))
        return std::string();
    return std::string(TextFromWide(text.c_str(), static_cast<int>(text.size())));
}

bool CopyTo(const std::string& from, const std::string& to)
{
    // FALSE lets the copy replace an existing file.
    return ::CopyFileW(CWideText(from.c_str()), CWideText(to.c_str()), FALSE) != FALSE;
}

DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(CWideText(path.c_str())); }

HANDLE InheritableFile(const std::string& path)
{
    SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
    // CREATE_ALWAYS empties a file left under the same name. Failure is INVALID_HANDLE_VALUE, not
    // null, and the caller closes the handle.
    return ::CreateFileW(CWideText(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

namespace {

// Keeps blank lines, because Row and NumberedAfter end a block at one. "a\r\n\r\nb\r\n" gives "a",
// "" and "b", with no extra line for the last line end.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// UTF-8 after a byte-order mark as program text; other bytes as they are.
std::string FromMarkedUtf8(const std::string& bytes)
{
    // compare clamps to the length of a short string, so substr(3) runs only when the three bytes
    // of the mark are there.
    return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? GbkFromUtf8(bytes.substr(3)) : bytes;
}

// Output as program text: on a machine of another code page StickCheck
// writes UTF-8 with a byte-order mark.
std::string AsProgramText(const std::string& bytes)
{
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0 && !MachineUsesProgramCodePage() && !bytes.empty())
        return GbkFromUtf8(bytes);
    return FromMarkedUtf8(bytes);
}

// The numbered lines after a heading that holds marker, up to a blank line.
std::vector<std::string> NumberedAfter(const std::string& out, const char* marker)
{
    std::vector<std::string> items;
    bool bIn = false;
    for (const std::string& line : SplitLines(out)) {
        if (line.find(marker) != std::string::npos) {
            bIn = true;
            continue;
        }
        if (bIn && line.empty())
            break;
        // One to three characters may stand before the ". ", so "12. text" (dot is 2) gives
        // "text". Other lines of the list are passed over without ending it.
        size_t dot = line.find(". ");
        if (bIn && dot != std::string::npos && dot > 0 && dot < 4)
            items.push_back(line.substr(dot + 2));
    }
    return items;
}

// All parts must be in the same item; parts spread over two items do not match.
bool AnyHolds(const std::vector<std::string>& items, const std::vector<const char*>& parts)
{
    for (const std::string& item : items) {
        bool bAll = true;
        for (const char* part : parts)
            bAll = bAll && item.find(part) != std::string::npos;
        if (bAll)
            return true;
    }
    return false;
}

std::string TempBase(const char* pszWhat)
{
    // The process id keeps parallel test processes apart, the counter the calls within one. Only a
    // name is made here, nothing on disk.
    static int s_nRun = 0;
    WCHAR wszTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, wszTemp);
    return std::string(TextFromWide(wszTemp)) + pszWhat + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(++s_nRun);
}

} // namespace

std::string CheckRun::Row(int n) const
{
    std::string block;
    // The blank after the number keeps button 1 from matching a line that starts with "按钮 10".
    const std::string head = "按钮 " + std::to_string(n) + " ";
    bool bIn = false;
    for (const std::string& line : SplitLines(out)) {
        // The block is the head line and the indented lines after it. Each is put back with "\n",
        // which TargetOfRow relies on to find its keys.
        if (!bIn && line.compare(0, head.size(), head) == 0)
            bIn = true;
        else if (bIn && (line.empty() || line[0] != ' '))
            break;
        if (bIn)
            block += line + "\n";
    }
    return block;
}

std::vector<std::string> CheckRun::Findings() const { return NumberedAfter(out, "个问题："); }
std::vector<std::string> CheckRun::Notes() const { return NumberedAfter(out, "条提示（不影响点击）："); }
bool CheckRun::HasFinding(const std::vector<const char*>& parts) const { return AnyHolds(Findings(), parts); }
bool CheckRun::HasNote(const std::vector<const char*>& parts) const { return AnyHolds(Notes(), parts); }

CheckRun RunCheckIn(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd);

CheckRun RunCheck(const std::string& exe, const std::string& args, const std::string& cwd)
{
    // An empty cwd ends up as a null pointer for CreateProcessW, so the child inherits the current
    // folder of the test.
    return RunCheckIn(CWideText(exe.c_str()).Text(), CWideText(args.c_str()).Text(),
                      cwd.empty() ? std::wstring() : CWideText(cwd.c_str()).Text());
}

CheckRun RunCheckWide(const std::wstring& exe, const std::wstring& args)
{
    return RunCheckIn(exe, args, std::wstring());
}

CheckRun RunCheckIn(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd)
{
    CheckRun run;
    const std::string base = TempBase("stickcheck");
    HANDLE hOut = InheritableFile(base + ".out");
    HANDLE hErr = InheritableFile(base + ".err");
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = hOut;
    si.hStdError = hErr;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets a buffer of its own instead of a
    // constant.
    std::wstring cmdLine = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    // Handle inheritance must be on for the redirected streams to reach the child. The parent's
    // own handles are closed straight afterwards, or they would still hold the files when these
    // are read and deleted below.
    BOOL bStarted = ::CreateProcessW(exe.c_str(), &cmdLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                     cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
    ::CloseHandle(hOut);
    ::CloseHandle(hErr);
    // If the start failed, nExit keeps 0xFFFFFFFF and the output is empty. After a timeout it is
    // 0xDEAD; the second wait is there because TerminateProcess returns before the process is
    // gone.
    if (bStarted) {
        // A check that hangs is a failure, not a stuck test.
        if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0)
            ::TerminateProcess(pi.hProcess, 0xDEAD);
        ::WaitForSingleObject(pi.hProcess, 5000);
        ::GetExitCodeProcess(pi.hProcess, &run.nExit);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    run.raw = testfiles::ReadBytes(base + ".out");
    run.out = AsProgramText(run.raw);
    run.err = AsProgramText(testfiles::ReadBytes(base + ".err"));
    ::DeleteFileW(CWideText((base + ".out").c_str()));
    ::DeleteFileW(CWideText((base + ".err").c_str()));
    return run;
}

bool RunCheckOnCodePage(const char* pszLocale, const std::string& args, CheckRun& run)
{
    // Through the host: the script reports "none" for a locale it lacks.
    static int s_nRun = 0;
    const std::string base = testbed::ScratchDir() + "/stickcheck-cp-" +
                             std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++s_nRun);
    std::string locale = pszLocale;
    // "zh_TW.UTF-8" is looked up as "zh_TW.utf8", the spelling locale -a uses; grep ignores case
    // and matches the whole line.
    std::string listed = locale.substr(0, locale.find('.')) + ".utf8";
    // The status goes to .tmp and is then renamed to .done, so whoever waits for .done never sees
    // it half written. The script is passed inside double quotes, so its own quoting is single;
    // args goes in as it is.
    std::string script = "cd /tmp; if locale -a | grep -qix '" + listed + "'; then LC_ALL=" + locale +
                         " LANG=" + locale + " wine '" + CheckExe() + "' " + args +
                         " </dev/null >'" + base + ".out' 2>'" + base + ".err'; echo $? >'" + base +
                         ".tmp'; else echo none >'" + base + ".tmp'; fi; mv '" + base + ".tmp' '" + base + ".done'";
    std::string done = e2e::RunUnix("/bin/sh", "-c \"" + script + "\"", base + ".done", 60000);
    const std::string native = e2e::NativePath(base.c_str());
    run = CheckRun();
    run.raw = testfiles::ReadBytes(native + ".out");
    // Only the mark decides here: the child ran under another locale, so the code page of the test
    // process tells nothing about its output.
    run.out = FromMarkedUtf8(run.raw);
    run.err = FromMarkedUtf8(testfiles::ReadBytes(native + ".err"));
    for (const char* ext : { ".out", ".err", ".done" })
        ::DeleteFileW(CWideText((native + ext).c_str()));
    // No answer in time also gives false, as a missing locale does; run then has no exit status.
    if (done.empty() || done.compare(0, 4, "none") == 0)
        return false;
    run.nExit = static_cast<DWORD>(atoi(done.c_str()));
    return true;
}

RowTarget TargetOfRow(const std::string& row)
{
    RowTarget target;
    auto valueOf = [&](const std::string& key) {
        // The line break and two blanks tie the key to the start of an indented line; they are the
        // 3 added below. strlen counts the colon in bytes.
        size_t a = row.find("\n  " + key + "：");
        if (a == std::string::npos)
            return std::string();
        a += 3 + key.size() + strlen("：");
        size_t b = row.find('\n', a);
        // Without a final line break b is npos, and substr stops at the end of the row.
        return row.substr(a, b - a);
    };
    const std::string click = valueOf("点击");
    if (click.find(std::string("显示错误框“") + kNotFound + "”") != std::string::npos) {
        target.bBox = true;
        return target;
    }
    for (const char* verb : { "打开快捷方式 ", "打开文件夹 ", "打开 " }) {
        if (click.compare(0, strlen(verb), verb) == 0) {
            // The last "（" starts the report's remark, so an earlier one within the path stays in
            // it.
            size_t end = click.rfind("（");
            target.file = click.substr(strlen(verb), end == std::string::npos ? end : end - strlen(verb));
            break;
        }
    }
    std::string dir = valueOf("工作文件夹");
    target.bLauncherDir = dir.compare(0, strlen("启动器自己的当前文件夹"), "启动器自己的当前文件夹") == 0;
    if (!target.bLauncherDir)
        target.dir = dir.substr(0, dir.find("（"));
    target.linkTarget = valueOf("快捷方式的目标");
    return target;
}

// A given dir is emptied at once, so it must hold nothing worth keeping. Two characters, as in
// "X:", mean a drive root, which can be neither removed nor made.
StickFolder::StickFolder(const std::string& dir, bool bLauncher)
{
    if (!dir.empty()) {
        m_strDir = dir;
        m_bOwnRoot = dir.size() == 2;
    } else {
        m_strDir = TempBase("stick");
    }
    // Clear reads m_strDir and m_bOwnRoot, so both must be set before it.
    Clear();
    if (!m_bOwnRoot)
        testfiles::MakeDirs(m_strDir);
    if (bLauncher)
        CopyTo(LauncherExe(), m_strDir + "\\Velmora.exe");
}

StickFolder::~StickFolder() { Clear(); }

void StickFolder::Clear() const
{
    if (!m_bOwnRoot) {
        testfiles::RemoveTree(m_strDir);
        return;
    }
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(CWideText((m_strDir + "\\*").c_str()), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // Names are gathered and the search closed first, so that deleting does not disturb the
    // listing.
    std::vector<std::string> names;
    do {
        if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0)
            names.push_back(std::string(TextFromWide(fd.cFileName)));
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    for (const std::string& name : names)
        testfiles::RemoveTree(m_strDir + "\\" + name);
}

bool StickFolder::WriteSetup(const std::string& bytes) const { return testfiles::WriteBytes(Setup(), bytes); }

std::string StickFolder::PlaceMarker(const std::string& relPath) const
{
    // A .log left beside the path is deleted, so one found later was written after this call.
    std::string path = m_strDir + "\\" + relPath;
    testfiles::MakeDirs(testfiles::ParentDir(path));
    ::DeleteFileW(CWideText((path + ".log").c_str()));
    return CopyTo(MarkerExe(), path) ? path : std::string();
}

bool StickFolder::PlacePrograms() const
{
    return CopyTo(CheckExe(), m_strDir + "\\StickCheck.exe") && CopyTo(LauncherExe(), m_strDir + "\\Velmora.exe");
}

CheckRun StickFolder::Check(const std::string& options, bool bBeside) const
{
    if (bBeside)
        return RunCheck(m_strDir + "\\StickCheck.exe", options, "C:\\");
    return RunCheck(CheckExe(), options + (options.empty() ? "" : " ") + "\"" + m_strDir + "\"");
}

LauncherRun::LauncherRun(const std::string& exe, const std::string& cwd)
{
    Start(CWideText(exe.c_str()).Text(), CWideText(cwd.c_str()));
}

LauncherRun::LauncherRun(const std::wstring& exe)
{
    Start(exe, L"C:\\");
}

void LauncherRun::Start(const std::wstring& exe, LPCWSTR pwszCwd)
{
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    std::wstring cmd = L"\"" + exe + L"\"";
    // On failure m_pi and m_hWnd stay null, which the destructor takes as nothing to end.
    if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, pwszCwd, &si, &m_pi))
        return;
    m_hWnd = e2e::WaitForTopWindow(m_pi.dwProcessId, "Kestrin 移动存储安全程序", 20000);
    ::WaitForInputIdle(m_pi.hProcess, 5000);
}

LauncherRun::~LauncherRun()
{
    if (!m_pi.hProcess)
        return;
    // Ended as if it had quit, so that a coverage build writes its counts.
    e2e::EndProcess(m_pi);
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
}

void LauncherRun::Click(int n) const
{
    // Buttons 1 to 8 have the control IDs 1000 to 1007. The message is posted, not sent, because a
    // click that opens a modal box would hold a sender until the box closed.
    const int nID = 999 + n;
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, nID)));
}

bool LauncherRun::BoxShown() const { return e2e::FindTopWindow(m_pi.dwProcessId, "错误") != nullptr; }

std::string LauncherRun::AnswerBox(DWORD timeoutMs) const
{
    e2e::DialogSeen box = e2e::WaitForDialog(m_pi.dwProcessId, "错误", timeoutMs);
    if (!box.hWnd)
        return std::string();
    ::PostMessageW(box.hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Waits until the box is gone, so that a following BoxShown or AnswerBox does not meet the
    // same one again.
    e2e::WaitFor([&] { return !::IsWindow(box.hWnd); }, 5000);
    return box.text;
}

bool UnderWow64()
{
    BOOL bWow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &bWow64) && bWow64;
}

} // namespace sc
