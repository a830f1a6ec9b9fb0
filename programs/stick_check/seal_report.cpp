// CheckSeal (see seal_report.h).
#include "programs/stick_check/seal_report.h"

#include "framework/code_page.h"
#include "launcher/stick_seal.h"
#include "launcher/tool_table.h"

namespace {

// Checks the stick against its seal and turns what differs into findings in the report. CheckSeal
// looks for a leftover temporary seal, then loads the seal itself; an absent or unreadable one
// ends the check there. Otherwise it compares setup.ini, the launcher and StickCheck.exe one by
// one, then the files behind each button. The button part reads report.rows, so the rows must be
// filled before the call.
const wchar_t kSetupFile[] = L"驱动和软件\\setup.ini";

std::string Shown(const std::wstring& strRelative) { return std::string(TextFromWide(strRelative.c_str())); }

// The differences of one named file against the seal.
std::vector<SealDifference> CompareFile(const StickSeal& seal, const CString& strRoot, const wchar_t* pwszFile)
{
    // A new scope for each call holds one file, so the caller can give each file's differences
    // their own kind of finding.
    SealScope scope;
    scope.files.push_back(pwszFile);
    return CompareWithSeal(seal, strRoot, scope);
}

} // namespace

void CheckSeal(const StickOptions& options, StickReport& report)
{
    const CString& strRoot = options.strProgramDir;
    StickSeal seal;
    const CString strSeal = SealFilePath(strRoot);
    // What a stopped --seal left beside the seal; one that a run at work
    // holds (shared for nothing but its move) cannot be opened here.
    const CString strTemp = strSeal + ".new";
    // OPEN_EXISTING makes this a pure probe: it creates no file when there is none. It runs before
    // the seal is loaded, so a leftover is reported even on a stick without a seal.
    HANDLE hTemp = ::CreateFileW(CWideText(strTemp), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (hTemp != INVALID_HANDLE_VALUE) {
        ::CloseHandle(hTemp);
        report.Add<Finding::SEAL_LEFTOVER_TEMP>(static_cast<LPCSTR>(strTemp));
    }
    switch (seal.Load(strRoot)) {
    // A stick without a seal is no finding, and report.strSeal is left as it was.
    case StickSeal::ABSENT:
        return;
    case StickSeal::UNREADABLE:
        report.strSeal = Say("封存：%s 无法使用（%s）", static_cast<LPCSTR>(strSeal), seal.Why().c_str());
        report.Add<Finding::SEAL_UNREADABLE>(static_cast<LPCSTR>(strSeal), seal.Why().c_str());
        return;
    case StickSeal::READ:
        break;
    }
    report.strSeal = Say("封存：已封存（封存于 %s，%u 个文件，%s）", seal.SealedAt().c_str(),
                         static_cast<unsigned>(seal.Entries().size()), static_cast<LPCSTR>(strSeal));

    // Unlike the two programs below, setup.ini is reported for every kind of difference, UNSEALED
    // included.
    for (const SealDifference& d : CompareFile(seal, strRoot, kSetupFile))
        report.Add<Finding::SEAL_SETUP_CHANGED>(Shown(d.strPath).c_str(), SealDifferenceText(d.nKind));
    for (const SealDifference& d : CompareFile(seal, strRoot, L"Velmora.exe"))
        if (d.nKind != SealDifference::UNSEALED)  // a stick sealed without its launcher
            report.Add<Finding::SEAL_LAUNCHER_CHANGED>(
                Shown(d.strPath).c_str(), SealDifferenceText(d.nKind),
                d.nKind == SealDifference::MISSING
                    ? "盘上没有启动器，按钮都用不了；请把封存时的 Velmora.exe 放回这里（换成别的要再封存一次）。"
                    : "它启动时会告诉用户它被改动过、盘上可能带有病毒。如果是你换的，请再封存一次"
                      "（StickCheck --seal）；否则请用原来的 Velmora.exe 换掉它。");
    for (const SealDifference& d : CompareFile(seal, strRoot, L"StickCheck.exe"))
        if (d.nKind != SealDifference::UNSEALED)
            report.Add<Finding::SEAL_FILE_CHANGED>(Shown(d.strPath).c_str(), SealDifferenceText(d.nKind));

    // What each button's stick file depends on, by the launcher's rule;
    // a file two buttons share is named once, at the first.
    std::vector<std::wstring> said;
    for (const ButtonRow& row : report.rows) {
        if (row.strPath.IsEmpty())
            continue;
        ToolChoice choice = ChooseToolFile(CString(), CString(), strRoot, row.strPath);
        // When the choice does not come from the stick's folder, the path that Path would have
        // there is compared instead, so the button is still held against the seal.
        const CString strFile =
            choice.nSource == ToolChoice::PROGRAM_DIR ? choice.strFile : ToolCandidate(strRoot, row.strPath);
        for (const SealDifference& d : CompareWithSeal(seal, strRoot, ScopeOfStickFile(strRoot, strFile))) {
            // setup.ini counts as said from the start, because its own finding was added above.
            // Names are compared without regard to case: after Tools\A.dll at button 2,
            // tools\a.dll at button 5 adds nothing.
            bool bSaid = ::lstrcmpiW(d.strPath.c_str(), kSetupFile) == 0;
            for (const std::wstring& s : said)
                bSaid = bSaid || ::lstrcmpiW(s.c_str(), d.strPath.c_str()) == 0;
            if (bSaid)
                continue;
            said.push_back(d.strPath);
            report.Add<Finding::SEAL_TOOL_CHANGED>(row.nButton, static_cast<LPCSTR>(row.strCaption),
                                                   Shown(d.strPath).c_str(), SealDifferenceText(d.nKind));
        }
    }
}
