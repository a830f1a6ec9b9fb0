// LoadSystemLibrary in this process: the system folder's copy of a DLL by its
// full path, never a file of the same name beside the program or in the
// current folder, and nothing for a name that is not a bare file name or
// does not fit a path.
#include "framework/system_library.h"
#include "tests/support/e2e_user.h"
#include "tests/support/program_text.h"
#include "tests/support/test_bed.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <wchar.h>

#include <string>

namespace {

std::wstring SystemFolder()
{
    WCHAR szDir[MAX_PATH + 1] = {};
    UINT n = ::GetSystemDirectoryW(szDir, MAX_PATH);
    return std::wstring(szDir, n < MAX_PATH ? n : 0);
}

std::wstring ModulePath(HMODULE hModule)
{
    WCHAR szPath[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameW(hModule, szPath, MAX_PATH);
    return std::wstring(szPath, n < MAX_PATH ? n : 0);
}

TEST(LoadSystemLibrary, TakesTheSystemFoldersCopyByItsFullPath)
{
    HMODULE hModule = LoadSystemLibrary(L"comctl32.dll");
    ASSERT_NE(nullptr, hModule) << ::GetLastError();
    EXPECT_EQ(0, _wcsicmp((SystemFolder() + L"\\comctl32.dll").c_str(), ModulePath(hModule).c_str()));
    EXPECT_NE(nullptr, ProcAddress<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>(hModule, "InitCommonControlsEx"));
    EXPECT_EQ(nullptr, ProcAddress<BOOL(WINAPI*)()>(hModule, "NoSuchFunctionAnywhere"));
    ::FreeLibrary(hModule);
}

// A DLL that only the program's folder and the current folder hold: a bare
// name finds it, LoadSystemLibrary does not. The program is a copy of this
// test in the suite's scratch folder, with the DLL planted beside it: the
// build folder, where the test itself lies, is shared by the suites side by
// side. The copy, told so by its environment, does the check.
TEST(LoadSystemLibrary, NeverTakesAFileBesideTheProgramOrInTheCurrentFolder)
{
    const wchar_t kChild[] = L"VELMORA_PROBE_COPY";
    const std::string name = "velmora_probe.dll";
    const std::wstring wideName = Wide(name);
    const std::string programDir = testfiles::ParentDir(Gbk(ModulePath(nullptr).c_str()));
    const std::string currentDir = programDir + "\\probe-cwd";
    if (::GetEnvironmentVariableW(kChild, nullptr, 0) == 0) {
        // This test: the copy beside its planted DLL, run and waited for.
        const std::string copyDir = testbed::ScratchFolder() + "\\probe-" + std::to_string(::GetCurrentProcessId());
        const std::string copy = copyDir + "\\" + Gbk(ModulePath(nullptr).c_str()).substr(programDir.size() + 1);
        testfiles::RemoveTree(copyDir);
        ASSERT_TRUE(testfiles::MakeDirs(copyDir + "\\probe-cwd"));
        ASSERT_TRUE(::CopyFileW(ModulePath(nullptr).c_str(), Wide(copy).c_str(), FALSE));
        const std::string planted = e2e::NativePath(PLANTED_DLL);
        ASSERT_TRUE(::CopyFileW(Wide(planted).c_str(), Wide(copyDir + "\\" + name).c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(Wide(planted).c_str(), Wide(copyDir + "\\probe-cwd\\" + name).c_str(), FALSE));
        const std::string out = copyDir + "\\output.txt";
        SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
        HANDLE hOut = ::CreateFileW(Wide(out).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(hOut, INVALID_HANDLE_VALUE);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = hOut;
        si.hStdError = hOut;
        std::wstring cmd = L"\"" + Wide(copy) +
                           L"\" --gtest_filter=LoadSystemLibrary.NeverTakesAFileBesideTheProgramOrInTheCurrentFolder";
        PROCESS_INFORMATION pi = {};
        ::SetEnvironmentVariableW(kChild, L"1");
        const BOOL bStarted = ::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                               Wide(copyDir).c_str(), &si, &pi);
        ::SetEnvironmentVariableW(kChild, nullptr);
        ::CloseHandle(hOut);
        ASSERT_TRUE(bStarted) << ::GetLastError();
        if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0)
            ::TerminateProcess(pi.hProcess, 0xDEAD);
        DWORD nExit = 0xFFFFFFFF;
        ::GetExitCodeProcess(pi.hProcess, &nExit);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        const std::string said = testfiles::ReadBytes(out);
        EXPECT_EQ(nExit, 0u) << said;
        EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
        testfiles::RemoveTree(copyDir);
        return;
    }

    // The copy: the fixture beside it and in its current folder.
    ::SetCurrentDirectoryW(Wide(currentDir).c_str());
    HMODULE hBare = ::LoadLibraryW(wideName.c_str());
    EXPECT_NE(nullptr, hBare) << "the fixture is not found by its bare name";
    if (hBare)
        ::FreeLibrary(hBare);
    ::SetLastError(0);
    HMODULE hSystem = LoadSystemLibrary(wideName.c_str());
    const DWORD nError = ::GetLastError();
    EXPECT_EQ(nullptr, hSystem);
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), nError);
    if (hSystem)
        ::FreeLibrary(hSystem);
    ::SetCurrentDirectoryW(Wide(programDir).c_str());
}

TEST(LoadSystemLibrary, RefusesWhatIsNoBareFileNameOrDoesNotFit)
{
    const std::wstring folder = SystemFolder();
    ASSERT_FALSE(folder.empty());
    // The longest name that still makes a path of MAX_PATH - 1 characters.
    const std::wstring longest(MAX_PATH - 1 - folder.size() - 1, L'a');
    struct Case
    {
        const wchar_t* name;
        DWORD nError;
    };
    const std::wstring tooLong = longest + L"a";
    const std::wstring fullPath = folder + L"\\kernel32.dll";
    const Case cases[] = {
        { nullptr, ERROR_INVALID_PARAMETER },
        { L"", ERROR_INVALID_PARAMETER },
        { fullPath.c_str(), ERROR_INVALID_PARAMETER },
        { L"..\\system32\\kernel32.dll", ERROR_INVALID_PARAMETER },
        { L"sub/kernel32.dll", ERROR_INVALID_PARAMETER },
        { L"C:kernel32.dll", ERROR_INVALID_PARAMETER },  // the current folder of drive C:
        { tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE },
        { longest.c_str(), ERROR_MOD_NOT_FOUND },        // fits, and there is no such file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? Gbk(c.name) : "(null)");
        ::SetLastError(0);
        HMODULE hModule = LoadSystemLibrary(c.name);
        const DWORD nError = ::GetLastError();
        EXPECT_EQ(nullptr, hModule);
        EXPECT_EQ(c.nError, nError);
        if (hModule)
            ::FreeLibrary(hModule);
    }
}

} // namespace
