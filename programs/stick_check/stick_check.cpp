// StickCheck [--stick-only] [--fix-encoding] [--seal] [FOLDER]
//
// Shows what every button of the launcher on a stick opens on this machine,
// and what is wrong with the stick, before it goes out. FOLDER is the
// stick's root, where Velmora.exe sits (default: the folder of this
// program). Exit status: 0 when every configured button opens a file and
// nothing is wrong, 1 when something is, 2 when the stick cannot be checked.
// Text reaches the system in UTF-16, converted from the program's code page
// 936 whatever the machine's (console_out.h says how the report is written).
#include "framework/win32.h"
#include "framework/c_string.h"
#include "framework/code_page.h"
#include "framework/shell_com.h"
#include "framework/shipped_program.h"
#include "launcher/program_folders.h"
#include "programs/stick_check/console_out.h"
#include "programs/stick_check/encoding_fix.h"
#include "programs/stick_check/stick_report.h"
#include "programs/stick_check/stick_sealing.h"

#include <vector>

namespace {

const int kExitClean = 0;
const int kExitFindings = 1;
const int kExitCannotCheck = 2;

const char kUsage[] =
    "用法：StickCheck [--stick-only] [--fix-encoding] [--seal] [文件夹]\r\n"
    "  检查盘上的启动器：每个按钮点击后打开什么，以及盘上有什么问题。\r\n"
    "  文件夹          Velmora.exe 所在的文件夹（默认是 StickCheck.exe 所在的文件夹）\r\n"
    "  --stick-only    按什么都没装的电脑检查：只看 Path\r\n"
    "  --fix-encoding  把 UTF-8 或 UTF-16 的 setup.ini 改存为 GBK（原件留作 setup.ini.bak）\r\n"
    "  --seal          封存：把盘上现在的工具记下来，以后被改动的工具启动器不再启动\r\n"
    "                  （发盘前的最后一步；改动盘上任何东西之后要再封存一次）\r\n"
    "  退出码：0 没有问题，1 有问题，2 无法检查\r\n";

// The folder as the launcher would see it: absolute, whole, without a
// trailing backslash (E: for a drive's root), a name GBK cannot hold by its
// short name. FALSE with the reason when it cannot be program text.
BOOL ProgramDirFromArgument(const std::wstring& argument, CString& strFolder, CString& strWhy)
{
    // A bare drive means its root here, not its current folder.
    if (argument.size() == 2 && argument[1] == L':')
        return ProgramDirFromSystemPath(argument.c_str(), strFolder, strWhy);
    std::wstring full(MAX_PATH + 1, L'\0');
    DWORD n = ::GetFullPathNameW(argument.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (n >= full.size()) {
        full.assign(n + 1, L'\0');
        n = ::GetFullPathNameW(argument.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    }
    full.resize(n > 0 && n < full.size() ? n : 0);
    if (full.empty())
        full = argument;
    while (full.size() > 1 && (full.back() == L'\\' || full.back() == L'/'))
        full.pop_back();
    // E:\ stays the drive's root in the launcher's terms: E:.
    return ProgramDirFromSystemPath(full.c_str(), strFolder, strWhy);
}

// The command line as the system has it (UTF-16). Options are ASCII; the
// folder stays UTF-16 until it is made a path of program text.
std::vector<std::wstring> ProgramArguments()
{
    std::vector<std::wstring> args;
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs)
        return args;
    for (int i = 1; i < nArgs; ++i)
        args.push_back(ppArgs[i]);
    ::LocalFree(ppArgs);
    return args;
}

int Run()
{
    StickOptions options;
    BOOL bFixEncoding = FALSE;
    BOOL bSeal = FALSE;
    const std::wstring* pFolder = nullptr;
    const std::vector<std::wstring> args = ProgramArguments();
    for (const std::wstring& arg : args) {
        if (arg == L"--stick-only") {
            options.bStickOnly = TRUE;
        } else if (arg == L"--fix-encoding") {
            bFixEncoding = TRUE;
        } else if (arg == L"--seal") {
            bSeal = TRUE;
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            WriteOut(STD_OUTPUT_HANDLE, kUsage);
            return kExitClean;
        } else if ((!arg.empty() && arg[0] == L'-') || pFolder != nullptr) {
            WriteOut(STD_ERROR_HANDLE, Say("不认识的参数：%s\r\n", static_cast<LPCSTR>(TextFromWide(arg.c_str()))) +
                                           kUsage);
            return kExitCannotCheck;
        } else {
            pFolder = &arg;
        }
    }

    // The launcher's own derivation of its two folders, from this program's path.
    const ProgramFolders running = RunningProgramFolders();
    CString strUnusable = running.strUnusable;
    options.strProgramDir = running.strProgramDir;
    if (pFolder && !ProgramDirFromArgument(*pFolder, options.strProgramDir, strUnusable))
        options.strProgramDir.Empty();
    options.strSystemDrive = running.strSystemDrive;
    if (options.strProgramDir.IsEmpty()) {
        WriteOut(STD_ERROR_HANDLE, std::string(strUnusable, strUnusable.GetLength()) + "\r\n");
        return kExitCannotCheck;
    }

    if (bFixEncoding) {
        std::string strMessage;
        BOOL bFixed = FixEncoding(SetupFilePath(options.strProgramDir), options.strProgramDir,
                                  options.strSystemDrive, strMessage);
        WriteOut(bFixed ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, strMessage + "\r\n");
        if (!bFixed)
            return kExitCannotCheck;
        WriteOut(STD_OUTPUT_HANDLE, "\r\n");
    }

    // After the fix, so that the rewritten setup.ini is what is sealed.
    if (bSeal) {
        std::string strMessage;
        BOOL bSealed = SealStick(options, strMessage);
        WriteOut(bSealed ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, strMessage + "\r\n");
        if (!bSealed)
            return kExitCannotCheck;
        WriteOut(STD_OUTPUT_HANDLE, "\r\n");
    }

    StickReport report;
    std::string strError;
    if (!CheckStick(options, report, strError)) {
        WriteOut(STD_ERROR_HANDLE, strError + "\r\n");
        return kExitCannotCheck;
    }
    WriteOut(STD_OUTPUT_HANDLE, FormatReport(options, report));
    return report.findings.empty() ? kExitClean : kExitFindings;
}

} // namespace

int main()
{
    const int nExit = Run();
    // Started from Explorer, the console window would close with the report.
    WaitForKeyIfAlone();
    AfxTermShellCom();  // balances the COM that reading a shortcut started
    return nExit;
}
