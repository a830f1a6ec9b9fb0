// SealStick (see stick_sealing.h).
#include "programs/stick_check/stick_sealing.h"

#include "framework/code_page.h"
#include "launcher/stick_seal.h"
#include "launcher/tool_table.h"
#include "programs/stick_check/encoding_fix.h"
#include "programs/stick_check/setup_text.h"

namespace {

const wchar_t kLauncherFile[] = L"Velmora.exe";
const wchar_t kCheckFile[] = L"StickCheck.exe";

void AddOnce(std::vector<std::wstring>& list, const std::wstring& strPath)
{
    for (const std::wstring& s : list)
        if (::lstrcmpiW(s.c_str(), strPath.c_str()) == 0)
            return;
    list.push_back(strPath);
}

std::string TimeNow()
{
    SYSTEMTIME st;
    ::GetSystemTime(&st);
    return Say("%04u-%02u-%02u %02u:%02u:%02u UTC", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
               st.wSecond);
}

std::string Shown(const std::wstring& strRelative) { return std::string(TextFromWide(strRelative.c_str())); }

// Claims the seal's temporary name: a new file, held for writing and shared
// only for the move that puts it in place (which opens it for deletion, and
// with MOVEFILE_WRITE_THROUGH may ask to write), never for reading. A file
// of that name that nobody holds is what a stopped run left, and goes; one
// that is held is another run's at work (ERROR_SHARING_VIOLATION).
BOOL ClaimTemp(LPCWSTR pwszTemp, HANDLE& hFile, DWORD& nError)
{
    for (int nTry = 0; nTry < 2; ++nTry) {
        hFile = ::CreateFileW(pwszTemp, GENERIC_WRITE, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile != INVALID_HANDLE_VALUE)
            return TRUE;
        nError = ::GetLastError();
        if (nError != ERROR_FILE_EXISTS && nError != ERROR_ALREADY_EXISTS)
            return FALSE;
        // Opened alone, it is nobody's: removed as it is closed.
        HANDLE hLeft = ::CreateFileW(pwszTemp, DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (hLeft == INVALID_HANDLE_VALUE) {
            nError = ::GetLastError();
            if (nError != ERROR_FILE_NOT_FOUND)  // else: moved in place just now; claim it afresh
                return FALSE;
            continue;
        }
        ::CloseHandle(hLeft);
    }
    nError = ERROR_SHARING_VIOLATION;  // taken again at once: another run is at work
    return FALSE;
}

} // namespace

BOOL FilesToSeal(const StickOptions& options, std::vector<std::wstring>& files, std::string& strWhy)
{
    const CString& strRoot = options.strProgramDir;
    const CString strSetup = SetupFilePath(strRoot);
    WIN32_FILE_ATTRIBUTE_DATA setupData = {};
    if (!::GetFileAttributesExW(CWideText(strSetup), GetFileExInfoStandard, &setupData)) {
        strWhy = Say("没有封存：找不到 %s，盘上没有按钮的设置可以封存。", static_cast<LPCSTR>(strSetup));
        return FALSE;
    }
    // What the check refuses to read is no tool table to seal either.
    const ULONGLONG nSetupSize = (static_cast<ULONGLONG>(setupData.nFileSizeHigh) << 32) | setupData.nFileSizeLow;
    if (nSetupSize > SETUP_MAX_BYTES) {
        strWhy = Say("没有封存：%s 有 %lu KB，远大于任何工具表（最多约 25 KB），不是正确的文件；"
                     "请换成正确的 setup.ini，检查好以后再封存。", static_cast<LPCSTR>(strSetup),
                     static_cast<unsigned long>(nSetupSize / 1024));
        return FALSE;
    }
    for (const wchar_t* pwsz : { kLauncherFile, kCheckFile })
        if (::GetFileAttributesW(StickPath(strRoot, pwsz).c_str()) != INVALID_FILE_ATTRIBUTES)
            AddOnce(files, pwsz);
    AddOnce(files, L"驱动和软件\\setup.ini");

    ToolTableFile table(strSetup);
    for (int n = 1; n <= TOOL_COUNT; ++n) {
        CString strPath, strDescription, strDefaultPath;
        table.ReadToolValues(n, strPath, strDescription, strDefaultPath);
        if (strPath.IsEmpty())
            continue;  // DefaultPath files are the machine's, not the stick's
        // The stick's own branch of the choice, as on a machine with nothing installed.
        ToolChoice choice = ChooseToolFile(CString(), CString(), strRoot, strPath);
        if (choice.nSource != ToolChoice::PROGRAM_DIR) {
            strWhy = Say("没有封存：按钮 %d（%s）的 Path=%s 在盘上找不到（%s）；请先改好 setup.ini 或把文件放好，"
                         "再封存。",
                         n, ToolCaption(n - 1), static_cast<LPCSTR>(WholeCharacters(strPath)),
                         static_cast<LPCSTR>(ToolCandidate(strRoot, strPath)));
            return FALSE;
        }
        SealScope scope = ScopeOfStickFile(strRoot, choice.strFile);
        if (!scope.strOutside.empty()) {
            strWhy = Say("没有封存：按钮 %d（%s）的 Path=%s 指向 Velmora.exe 所在文件夹以外（%s），那里的文件无法封存；"
                         "请把工具放进这个文件夹里。",
                         n, ToolCaption(n - 1), static_cast<LPCSTR>(WholeCharacters(strPath)),
                         Shown(scope.strOutside).c_str());
            return FALSE;
        }
        for (const std::wstring& file : CollectScopeFiles(strRoot, scope))
            AddOnce(files, file);
    }
    return TRUE;
}

BOOL SealStick(const StickOptions& options, std::string& strMessage)
{
    const CString& strRoot = options.strProgramDir;
    std::vector<std::wstring> files;
    if (!FilesToSeal(options, files, strMessage))
        return FALSE;

    std::vector<SealEntry> entries;
    for (const std::wstring& file : files) {
        SealEntry entry;
        entry.strPath = file;
        DWORD nError = 0;
        if (!SumOfFile(StickPath(strRoot, file).c_str(), entry.sum, nError)) {
            const BOOL bSealThere = ::GetFileAttributesW(CWideText(SealFilePath(strRoot))) != INVALID_FILE_ATTRIBUTES;
            strMessage = Say("没有封存：%s 无法读取（%s）；%s", Shown(file).c_str(), SystemMessage(nError).c_str(),
                             bSealThere ? "原有的封存没有改动。" : "盘上没有封存。");
            return FALSE;
        }
        entries.push_back(entry);
    }
    const std::string text = SealText(entries, TimeNow());

    const CString strSeal = SealFilePath(strRoot);
    const CString strTemp = strSeal + ".new";
    CWideText sealW(strSeal);
    CWideText tempW(strTemp);
    StickSeal old;
    const BOOL bHadSeal = ::GetFileAttributesW(sealW) != INVALID_FILE_ATTRIBUTES;
    if (bHadSeal)
        old.Load(strRoot);

    // The new seal goes to a file of its own beside the old one, reaches
    // the medium, and only then takes the old one's place in one step. The
    // name is claimed with CREATE_NEW and held until the move is done, so
    // that a second run at the same time can neither empty nor move it.
    DWORD nError = ERROR_SUCCESS;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (!ClaimTemp(tempW, hFile, nError)) {
        strMessage = nError == ERROR_SHARING_VIOLATION
                         ? Say("没有封存：另一个 StickCheck --seal 正在封存这个盘（它正占用着 %s），这一次没有封存；"
                               "请等它做完，再看它的结果。", static_cast<LPCSTR>(strTemp))
                         : Say("没有封存：无法在 %s 写入封存文件：%s。%s",
                               static_cast<LPCSTR>(ToolFolderPath(strRoot)), WriteFailureReason(nError).c_str(),
                               bHadSeal ? "原有的封存没有改动。" : "盘上没有封存。");
        return FALSE;
    }
    if (!WriteAllAndFlush(hFile, text, &nError)) {
        ::DeleteFileW(tempW);  // ours, held: gone when it is closed
        ::CloseHandle(hFile);
        if (nError == ERROR_SUCCESS)
            nError = ERROR_WRITE_FAULT;  // a write that took nothing and gave no reason
        strMessage = Say("没有封存：无法在 %s 写入封存文件：%s。%s", static_cast<LPCSTR>(ToolFolderPath(strRoot)),
                         WriteFailureReason(nError).c_str(), bHadSeal ? "原有的封存没有改动。" : "盘上没有封存。");
        return FALSE;
    }
    // The launcher at a click, or the report of a second check, may be
    // reading the old seal.
    const BOOL bMoved = MoveOverInOneStep(tempW, sealW, nError);
    if (!bMoved)
        ::DeleteFileW(tempW);
    ::CloseHandle(hFile);
    if (!bMoved) {
        strMessage = Say("没有封存：新的封存不能放到 %s 的位置（%s）%s。%s", static_cast<LPCSTR>(strSeal),
                         SystemMessage(nError).c_str(),
                         RefusedAsHeld(nError) ? "：可能有程序正打开着它，或它是只读的，或盘有写保护" : "",
                         bHadSeal ? "原有的封存没有改动。" : "盘上没有封存。");
        return FALSE;
    }
    strMessage = Say("已封存：%u 个文件的 SHA-256 和大小记在 %s 里。", static_cast<unsigned>(entries.size()),
                     static_cast<LPCSTR>(strSeal));
    if (bHadSeal)
        strMessage += old.GetState() == StickSeal::READ && !old.SealedAt().empty()
                          ? Say("原有的封存（封存于 %s）已被替换。", old.SealedAt().c_str())
                          : std::string("原有的封存已被替换。");
    strMessage += "以后改动盘上的任何东西之后，请再封存一次。";
    return TRUE;
}
