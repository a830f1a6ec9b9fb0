// Where a test finds what its suite gives it (see test_bed.h).
#include "tests/support/test_bed.h"

#include "framework/win32.h"
#include "tests/support/program_text.h"

namespace testbed {
namespace {

// The host path of the folder the running executable lies in, or "" when it
// lies on no drive of the host's root (Z:).
std::string RunDir()
{
    WCHAR sz[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, sz, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    std::string path = Gbk(sz);
    if (path.compare(0, 3, "Z:\\") != 0 && path.compare(0, 3, "z:\\") != 0)
        return std::string();
    path.erase(0, 2);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path.substr(0, path.rfind('/'));
}

// The folder of the running executable as a native path, when it is the
// root of an unpacked test kit (its list of tests, test-kit.txt, lies
// there); "" otherwise.
std::string KitDir()
{
    static const std::string kit = [] {
        WCHAR sz[MAX_PATH + 1] = {};
        DWORD n = ::GetModuleFileNameW(nullptr, sz, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return std::string();
        std::wstring folder(sz, n);
        folder.erase(folder.find_last_of(L'\\'));
        if (::GetFileAttributesW((folder + L"\\test-kit.txt").c_str()) == INVALID_FILE_ATTRIBUTES)
            return std::string();
        return Gbk(folder.c_str());
    }();
    return kit;
}

// pszHostPath below folder, as the same place below native (with backslashes).
bool Below(const std::string& path, const std::string& folder, const std::string& native, std::string& out)
{
    if (path.compare(0, folder.size() + 1, folder + "/") != 0)
        return false;
    out = native + path.substr(folder.size());
    for (char& c : out)
        if (c == '/')
            c = '\\';
    return true;
}

} // namespace

bool FromKit() { return !KitDir().empty(); }

bool OnWine()
{
    HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtdll && ::GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

bool HasLinuxSide() { return OnWine() && !FromKit(); }

std::string ScratchDir()
{
    WCHAR sz[MAX_PATH + 1] = {};
    DWORD n = ::GetEnvironmentVariableW(L"VELMORA_SCRATCH", sz, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return Gbk(sz);
    if (FromKit()) {
        std::string dir = KitDir() + "\\scratch";
        ::CreateDirectoryW(Wide(dir).c_str(), nullptr);
        return dir;
    }
    std::string dir = RunDir();
    return dir.empty() ? std::string("/tmp") : dir;
}

std::string ScratchFolder()
{
    std::string path = ScratchDir();
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string ProgramOfBuild(const char* pszHostPath)
{
    // The test executables lie in the root of the build folder (CMakeLists.txt).
    static const std::string built = VELMORA_TEST_BUILD_DIR;
    static const std::string source = VELMORA_TEST_SOURCE_DIR;
    static const std::string runs = RunDir();
    const std::string path(pszHostPath);
    std::string inKit;
    if (FromKit() && (Below(path, built, KitDir(), inKit) || Below(path, source, KitDir() + "\\source", inKit)))
        return inKit;
    if (runs.empty() || runs == built || path.compare(0, built.size() + 1, built + "/") != 0 ||
        path.compare(0, built.size() + 8, built + "/suites/") == 0)
        return path;
    return runs + path.substr(built.size());
}

} // namespace testbed
