// StickCheck [--stick-only] [--fix-encoding] [FOLDER]
//
// Shows what every button of the launcher on a stick opens on this machine,
// and what is wrong with the stick, before it goes out. FOLDER is the
// stick's root, where Velmora.exe sits (default: the folder of this
// program). Exit status: 0 when every configured button opens a file and
// nothing is wrong, 1 when something is, 2 when the stick cannot be checked.
#include "framework/win32.h"
#include "framework/c_string.h"
#include "launcher/program_folders.h"
#include "programs/stick_check/console_out.h"
#include "programs/stick_check/encoding_fix.h"
#include "programs/stick_check/stick_report.h"

#include <string.h>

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
CString ProgramDirFromArgument(LPCSTR pszFolder)
{
    CString strFolder(pszFolder);
    // A bare drive means its root here, not its current folder.
    if (strFolder.GetLength() == 2 && strFolder[1] == ':')
        return strFolder;
    char szFull[MAX_PATH + 1] = {};
    DWORD n = ::GetFullPathNameA(pszFolder, MAX_PATH, szFull, nullptr);
    if (n > 0 && n < MAX_PATH)
        strFolder = szFull;
    while (strFolder.GetLength() > 0 && strFolder.ReverseFind('\\') == strFolder.GetLength() - 1)
        strFolder = strFolder.Left(strFolder.GetLength() - 1);
    return strFolder;
}

} // namespace

int main(int argc, char** argv)
{
    StickOptions options;
    BOOL bFixEncoding = FALSE;
    LPCSTR pszFolder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--stick-only") == 0) {
            options.bStickOnly = TRUE;
        } else if (strcmp(argv[i], "--fix-encoding") == 0) {
            bFixEncoding = TRUE;
        } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "/?") == 0) {
            WriteOut(STD_OUTPUT_HANDLE, kUsage);
            return kExitClean;
        } else if (argv[i][0] == '-' || pszFolder != nullptr) {
            WriteOut(STD_ERROR_HANDLE, Say("不认识的参数：%s\r\n", argv[i]) + kUsage);
            return kExitCannotCheck;
        } else {
            pszFolder = argv[i];
        }
    }

    // The launcher's own derivation of its two folders, from this program's path.
    options.strProgramDir = pszFolder ? ProgramDirFromArgument(pszFolder) : RunningProgramDir();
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
