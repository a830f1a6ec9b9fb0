// StickCheck [--stick-only] [--fix-encoding] [FOLDER]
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

#include <vector>

namespace {

const int kExitClean = 0;
const int kExitFindings = 1;
const int kExitCannotCheck = 2;

const char kUsage[] =
    "用法：StickCheck [--stick-only] [--fix-encoding] [文件夹]\r\n"
    "  检查盘上的启动器：每个按钮点击后打开什么，以及盘上有什么问题。\r\n"
    "  文件夹          Velmora.exe 所在的文件夹（默认是 StickCheck.exe 所在的文件夹）\r\n"
    "  --stick-only    按什么都没装的电脑检查：只看 Path\r\n"
    "  --fix-encoding  把 UTF-8 或 UTF-16 的 setup.ini 改存为 GBK（原件留作 setup.ini.bak）\r\n"
    "  退出码：0 没有问题，1 有问题，2 无法检查\r\n";

// The folder as the launcher would see it: absolute, without a trailing
// backslash (E: for a drive's root).
CString ProgramDirFromArgument(const CString& strArgument)
{
    CString strFolder = strArgument;
    // A bare drive means its root here, not its current folder.
    if (strFolder.GetLength() == 2 && strFolder[1] == ':')
        return strFolder;
    WCHAR wszFull[MAX_PATH + 1] = {};
    DWORD n = ::GetFullPathNameW(CWideText(strArgument), MAX_PATH, wszFull, nullptr);
    if (n > 0 && n < MAX_PATH)
        strFolder = TextFromWide(wszFull);
    while (strFolder.GetLength() > 0 && strFolder.ReverseFind('\\') == strFolder.GetLength() - 1)
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    return strFolder;
}

// The command line as the system has it (UTF-16), in program text. An
// argument with a character that GBK has no form for cannot name a folder
// the launcher could read; it is reported, not guessed at.
BOOL ProgramArguments(std::vector<CString>& args, std::string& strBad)
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs)
        return TRUE;
    BOOL bOk = TRUE;
    for (int i = 1; i < nArgs; ++i) {
        CString strArg;
        if (!TextFromWideExact(ppArgs[i], -1, strArg)) {
            strBad = std::string(TextFromWide(ppArgs[i]));
            bOk = FALSE;
            break;
        }
        args.push_back(strArg);
    }
    ::LocalFree(ppArgs);
    return bOk;
}

int Run()
{
    std::vector<CString> args;
    std::string strBad;
    if (!ProgramArguments(args, strBad)) {
        WriteOut(STD_ERROR_HANDLE, Say("参数“%s”里有 GBK 中没有的字符：启动器用 GBK 处理路径，"
                                       "这样的文件夹它读不了；请把文件夹改成只用 GBK 里有的字符的名字。\r\n",
                                       strBad.c_str()));
        return kExitCannotCheck;
    }
    StickOptions options;
    BOOL bFixEncoding = FALSE;
    const CString* pFolder = nullptr;
    for (const CString& arg : args) {
        if (arg == "--stick-only") {
            options.bStickOnly = TRUE;
        } else if (arg == "--fix-encoding") {
            bFixEncoding = TRUE;
        } else if (arg == "--help" || arg == "-h" || arg == "/?") {
            WriteOut(STD_OUTPUT_HANDLE, kUsage);
            return kExitClean;
        } else if ((!arg.IsEmpty() && arg[0] == '-') || pFolder != nullptr) {
            WriteOut(STD_ERROR_HANDLE, Say("不认识的参数：%s\r\n", static_cast<LPCSTR>(arg)) + kUsage);
            return kExitCannotCheck;
        } else {
            pFolder = &arg;
        }
    }

    // The launcher's own derivation of its two folders, from this program's path.
    options.strProgramDir = pFolder ? ProgramDirFromArgument(*pFolder) : RunningProgramDir();
    options.strSystemDrive = RunningSystemDrive();

    if (bFixEncoding) {
        std::string strMessage;
        BOOL bFixed = FixEncoding(SetupFilePath(options.strProgramDir), strMessage);
        WriteOut(bFixed ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, strMessage + "\r\n");
        if (!bFixed)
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
