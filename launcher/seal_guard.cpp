// SealRefusal and LauncherChanged (see seal_guard.h).
#include "launcher/seal_guard.h"

#include "framework/code_page.h"
#include "launcher/stick_seal.h"

#include <string.h>

#include <memory>

// Turns what the stick's seal says into refusals and warnings for the user. A click goes through
// SealRefusal, which loads the seal afresh, works out the files the chosen tool depends on and
// compares them with it; differences become the box's text. The launcher's own file is checked
// apart from this, on a background thread that owns its input and hands a finished text to the
// window by a posted message. An absent seal lets everything through, while an unreadable one
// stops stick tools but leaves the self-check silent.
const char SEAL_BOX_CAPTION[] = "警告";

namespace {

const char kWhatToDo[] =
    "请不要再在别的电脑上使用这个盘，把它交还给制作它的人；"
    "在一台干净的电脑上运行盘上的 StickCheck，可以看到改动了什么。";

// A few of the changed files by name; the rest by their number.
CString NamedDifferences(const std::vector<SealDifference>& differences)
{
    // With 7 differences five are named and the last line counts 2 more; with exactly 5 there is
    // no such line.
    const size_t kShown = 5;
    CString strList;
    for (size_t i = 0; i < differences.size() && i < kShown; ++i) {
        strList += "  ";
        strList += TextFromWide(differences[i].strPath.c_str());
        strList += "（";
        strList += SealDifferenceText(differences[i].nKind);
        strList += "）\r\n";
    }
    if (differences.size() > kShown) {
        CString strMore;
        strMore.Format("  另有 %u 个文件\r\n", static_cast<unsigned>(differences.size() - kShown));
        strList += strMore;
    }
    return strList;
}

} // namespace

BOOL SealRefusal(const CString& strProgramDir, const ToolChoice& choice, CString& strText, SealHold* pHold)
{
    strText.Empty();
    if (choice.nSource != ToolChoice::PROGRAM_DIR || strProgramDir.IsEmpty())
        return FALSE;
    StickSeal seal;
    switch (seal.Load(strProgramDir)) {
    case StickSeal::ABSENT:
        return FALSE;
    case StickSeal::UNREADABLE:
        strText.Format("盘上的封存文件（%s）%s，无法确认这个工具在盘制作好以后没有被改动过"
                       "（盘插过的电脑上的病毒可能改动了盘上的文件），所以没有启动它。\r\n\r\n%s",
                       static_cast<LPCSTR>(SealFilePath(strProgramDir)), seal.Why().c_str(), kWhatToDo);
        return TRUE;
    case StickSeal::READ:
        break;
    }
    // Handles go into pHold while the comparison is still running, so it may already hold matching
    // files when another one differs.
    std::vector<SealDifference> differences =
        CompareWithSeal(seal, strProgramDir, ScopeOfStickFile(strProgramDir, choice.strFile), pHold);
    if (differences.empty())
        return FALSE;
    if (pHold != nullptr)
        pHold->Release();  // nothing of a refused tool starts
    // setup.ini belongs to the scope of every stick file, so a change to it refuses all of them;
    // its text therefore wins even when the tool's own files differ too.
    BOOL bSetup = FALSE;
    for (const SealDifference& d : differences)
        bSetup = bSetup || ::lstrcmpiW(d.strPath.c_str(), L"驱动和软件\\setup.ini") == 0;
    if (bSetup)
        strText.Format("盘上的按钮设置（驱动和软件\\setup.ini）在盘制作好以后被改动过"
                       "（盘插过的某台电脑上的病毒可能改动了它），所以盘上的工具都不会启动，这个也没有启动。"
                       "\r\n\r\n改动的文件：\r\n%s\r\n%s",
                       static_cast<LPCSTR>(NamedDifferences(differences)), kWhatToDo);
    else
        strText.Format("这个工具在盘制作好以后被改动过（盘插过的某台电脑上的病毒可能改动了它），"
                       "所以没有启动它。\r\n\r\n改动的文件：\r\n%s\r\n%s",
                       static_cast<LPCSTR>(NamedDifferences(differences)), kWhatToDo);
    return TRUE;
}

BOOL LauncherChanged(const CString& strProgramDir, const std::wstring& strOwnName, CString& strText)
{
    strText.Empty();
    if (strProgramDir.IsEmpty() || strOwnName.empty())
        return FALSE;
    StickSeal seal;
    if (seal.Load(strProgramDir) != StickSeal::READ)
        return FALSE;  // a click says why an unreadable seal stops the tools
    const SealEntry* pEntry = seal.Find(strOwnName);
    if (pEntry == nullptr)
        return FALSE;
    FileSum sum;
    DWORD nError = 0;
    // A launcher file that cannot be read fails this test as well and leads to the warning, just
    // as a different size or sum does.
    if (SumOfFile(StickPath(strProgramDir, strOwnName).c_str(), sum, nError) && sum.nSize == pEntry->sum.nSize &&
        memcmp(sum.sum, pEntry->sum.sum, SHA256_BYTES) == 0)
        return FALSE;
    strText.Format("这个盘上的启动器（%s）在盘制作好以后被改动过，盘上可能带有病毒。\r\n\r\n%s",
                   static_cast<LPCSTR>(TextFromWide(strOwnName.c_str())), kWhatToDo);
    return TRUE;
}

namespace {

struct SelfCheck
{
    HWND hWnd;
    UINT nMessage;
    CString strProgramDir;
    std::wstring strOwnName;
};

DWORD WINAPI SelfCheckThread(LPVOID pParam)
{
    std::unique_ptr<SelfCheck> pCheck(static_cast<SelfCheck*>(pParam));
    std::unique_ptr<CString> pText(new CString);
    // The text changes owner only once the message is posted; if posting fails, for instance
    // because the window is gone, it is freed here.
    if (LauncherChanged(pCheck->strProgramDir, pCheck->strOwnName, *pText) &&
        ::PostMessageW(pCheck->hWnd, pCheck->nMessage, 0, reinterpret_cast<LPARAM>(pText.get())))
        pText.release();  // the window's now
    return 0;
}

} // namespace

void StartSelfCheck(HWND hWnd, UINT nMessage, const CString& strProgramDir, const std::wstring& strOwnName)
{
    // The strings are copied because the thread may outlive the caller's arguments.
    std::unique_ptr<SelfCheck> pCheck(new SelfCheck{ hWnd, nMessage, strProgramDir, strOwnName });
    // Created suspended so that ownership and the low priority are settled before the check
    // starts; if creation fails, pCheck still frees the data.
    HANDLE hThread = ::CreateThread(nullptr, 0, SelfCheckThread, pCheck.get(), CREATE_SUSPENDED, nullptr);
    if (hThread == nullptr) {
        // No thread: the check is not worth a window that waits for it.
        return;
    }
    pCheck.release();  // the thread's now
    ::SetThreadPriority(hThread, THREAD_PRIORITY_BELOW_NORMAL);
    ::ResumeThread(hThread);
    ::CloseHandle(hThread);
}
