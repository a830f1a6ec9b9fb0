// The application manifest of the shipped programs, read from their files:
// each holds the one manifest file as resource 1, Windows' own parser reads
// from it that the program runs with the rights of whoever starts it and is
// made for Windows Vista to 10 and 11, nothing makes it DPI-aware or binds it
// to the common controls of version 6; and with it Windows tells the program
// the version it really is.
#include "framework/win32.h"
#include "tests/resources/shipped_programs.h"
#include "tests/support/e2e_user.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const LPCSTR kManifestType = MAKEINTRESOURCEA(24);  // RT_MANIFEST

// The manifest resources of a program file: their ids and the text of id 1.
struct Manifests {
    bool bLoaded = false;
    std::vector<ULONG_PTR> ids;
    std::string text;
};

BOOL CALLBACK AddName(HMODULE, LPCSTR, LPSTR pszName, LONG_PTR lParam)
{
    reinterpret_cast<std::vector<ULONG_PTR>*>(lParam)->push_back(
        IS_INTRESOURCE(pszName) ? reinterpret_cast<ULONG_PTR>(pszName) : 0);
    return TRUE;
}

Manifests ManifestsOf(const std::string& path)
{
    Manifests out;
    HMODULE hModule = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!hModule)
        return out;
    out.bLoaded = true;
    ::EnumResourceNamesA(hModule, kManifestType, AddName, reinterpret_cast<LONG_PTR>(&out.ids));
    if (HRSRC hRes = ::FindResourceA(hModule, MAKEINTRESOURCEA(1), kManifestType)) {
        const char* data = static_cast<const char*>(::LockResource(::LoadResource(hModule, hRes)));
        if (data)
            out.text.assign(data, ::SizeofResource(hModule, hRes));
    }
    ::FreeLibrary(hModule);
    return out;
}

// The activation context Windows builds from manifest 1 of a program file.
class ProgramActCtx
{
public:
    explicit ProgramActCtx(const std::string& path)
    {
        ACTCTXA ctx = {};
        ctx.cbSize = sizeof(ctx);
        ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ctx.lpSource = path.c_str();
        ctx.lpResourceName = MAKEINTRESOURCEA(1);
        m_h = ::CreateActCtxA(&ctx);
    }
    ~ProgramActCtx()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            ::ReleaseActCtx(m_h);
    }
    ProgramActCtx(const ProgramActCtx&) = delete;
    ProgramActCtx& operator=(const ProgramActCtx&) = delete;

    bool Ok() const { return m_h != INVALID_HANDLE_VALUE; }

    bool Query(ULONG infoClass, void* buffer, SIZE_T size, SIZE_T* written = nullptr) const
    {
        SIZE_T n = 0;
        BOOL bOk = ::QueryActCtxW(0, m_h, nullptr, infoClass, buffer, size, &n);
        if (written)
            *written = n;
        return bOk != FALSE;
    }

    // The Windows versions the manifest names, in its order.
    std::vector<GUID> SupportedOs() const
    {
        BYTE buffer[1024] = {};
        SIZE_T n = 0;
        if (!Query(CompatibilityInformationInActivationContext, buffer, sizeof(buffer), &n) || n < 4)
            return {};
        DWORD count = 0;
        memcpy(&count, buffer, sizeof(count));
        // Windows 10 from 1903 on (and Wine) add the version a program was
        // last tested on to each element, which moves the array to offset 8.
        const SIZE_T kOld = sizeof(GUID) + 4, kNew = sizeof(GUID) + 8 + 8;
        SIZE_T offset = 0, stride = 0;
        if (n == 4 + count * kOld) {
            offset = 4;
            stride = kOld;
        } else if (n == 8 + count * kNew) {
            offset = 8;
            stride = kNew;
        } else {
            return {};
        }
        std::vector<GUID> os;
        for (DWORD i = 0; i < count; ++i) {
            const BYTE* element = buffer + offset + i * stride;
            DWORD type = 0;
            memcpy(&type, element + sizeof(GUID), sizeof(type));
            if (type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
                continue;
            GUID id;
            memcpy(&id, element, sizeof(id));
            os.push_back(id);
        }
        return os;
    }

private:
    HANDLE m_h = INVALID_HANDLE_VALUE;
};

std::string GuidText(const GUID& id)
{
    char text[40];
    snprintf(text, sizeof(text), "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
             static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
             id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

// Runs a program and gives its exit status, or ~0 when it could not start or end.
DWORD ExitStatusOf(const std::string& path)
{
    std::string cmd = "\"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(path.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return ~0u;
    DWORD status = ~0u;
    if (::WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &status);
    else
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return status;
}

// Replaces (or adds) manifest 1 of a program file.
bool PutManifest(const std::string& path, const std::string& text)
{
    HANDLE hUpdate = ::BeginUpdateResourceA(path.c_str(), FALSE);
    if (!hUpdate)
        return false;
    BOOL bPut = ::UpdateResourceA(hUpdate, kManifestType, MAKEINTRESOURCEA(1),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                  const_cast<char*>(text.data()), static_cast<DWORD>(text.size()));
    return ::EndUpdateResourceA(hUpdate, !bPut) && bPut;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TEST(ShippedManifest, EachProgramHoldsTheOneManifestFileAsResourceOne)
{
    const std::string file = testfiles::ReadBytes(e2e::NativePath(RESOURCES_MANIFEST_FILE));
    ASSERT_FALSE(file.empty());
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        Manifests manifests = ManifestsOf(e2e::NativePath(exe.path));
        ASSERT_TRUE(manifests.bLoaded);
        // Resource 1 is the one Windows reads when it starts a program.
        EXPECT_EQ(std::vector<ULONG_PTR>{1}, manifests.ids);
        EXPECT_EQ(file, manifests.text);
    }
}

TEST(ShippedManifest, WindowsReadsRunAsInvokerAndVistaToEleven)
{
    const char* const kSupported[] = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        ProgramActCtx ctx(e2e::NativePath(exe.path));
        ASSERT_TRUE(ctx.Ok()) << "Windows cannot read the manifest: error " << ::GetLastError();

        // No elevation prompt and no UAC virtualisation of its writes.
        ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
        ASSERT_TRUE(ctx.Query(RunlevelInformationInActivationContext, &level, sizeof(level)));
        EXPECT_EQ(ACTCTX_RUN_LEVEL_AS_INVOKER, level.RunLevel);
        EXPECT_EQ(0u, level.UiAccess);

        std::vector<std::string> os;
        for (const GUID& id : ctx.SupportedOs())
            os.push_back(GuidText(id));
        EXPECT_EQ(std::vector<std::string>(std::begin(kSupported), std::end(kSupported)), os);

        // The program's own assembly and no other: no common controls 6.
        // (The paths of its manifest follow the structure in the buffer.)
        union {
            ACTIVATION_CONTEXT_DETAILED_INFORMATION detail;
            BYTE bytes[4096];
        } info = {};
        ASSERT_TRUE(ctx.Query(ActivationContextDetailedInformation, &info, sizeof(info)));
        EXPECT_EQ(1u, info.detail.ulAssemblyCount);
    }
}

TEST(ShippedManifest, NeitherDpiAwareNorBoundToCommonControlsSix)
{
    // Scaled by Windows as a whole, like the fixed-pixel artwork it shows.
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        std::string text = Lower(ManifestsOf(e2e::NativePath(exe.path)).text);
        ASSERT_NE(std::string::npos, text.find("<assembly"));
        // Outside comments, which the manifest uses to say why.
        for (size_t open = text.find("<!--"); open != std::string::npos; open = text.find("<!--")) {
            size_t close = text.find("-->", open);
            ASSERT_NE(std::string::npos, close);
            text.erase(open, close + 3 - open);
        }
        EXPECT_EQ(std::string::npos, text.find("dpiaware")) << "dpiAware or dpiAwareness";
        EXPECT_EQ(std::string::npos, text.find("common-controls"));
        EXPECT_EQ(std::string::npos, text.find("dependentassembly"));
    }
}

TEST(ShippedManifest, WindowsTellsTheProgramItsTrueVersion)
{
    // The test prefix is Windows 10, which tells a program whose manifest
    // does not name it that it runs on Windows 8 (6.2).
    const std::string probe = e2e::NativePath(RESOURCES_OS_VERSION_EXE);
    ASSERT_EQ(602u, ExitStatusOf(probe)) << "not a Windows 10 prefix?";

    char temp[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetTempPathA(sizeof(temp), temp));
    const std::string folder = std::string(temp) + "velmora-manifest-test";
    testfiles::RemoveTree(folder);
    ASSERT_TRUE(testfiles::MakeDirs(folder));
    int n = 0;
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        const std::string copy = folder + "\\probe" + std::to_string(++n) + ".exe";
        ASSERT_TRUE(::CopyFileA(probe.c_str(), copy.c_str(), FALSE));
        ASSERT_TRUE(PutManifest(copy, ManifestsOf(e2e::NativePath(exe.path)).text));
        EXPECT_EQ(1000u, ExitStatusOf(copy));
    }
    testfiles::RemoveTree(folder);
}
