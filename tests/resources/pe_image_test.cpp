// The shipped programs as Windows loads them, read from their files: 32-bit
// images that may be placed at any base (ASLR, with the relocations that
// needs) and keep their data from running (DEP), run from the swap file when
// started from a stick or a share, terminal-server aware, importing nothing
// but the system's own DLLs.
#include "framework/win32.h"
#include "tests/resources/shipped_programs.h"
#include "tests/support/e2e_user.h"
#include "tests/support/test_files.h"

#include <imagehlp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The headers and the import list of a PE file; Ok() is false when the file
// is missing or a structure lies outside it.
class PeImage
{
public:
    explicit PeImage(const std::string& path) : m_bytes(testfiles::ReadBytes(path))
    {
        IMAGE_DOS_HEADER dos = {};
        m_bOk = Read(0, &dos) && dos.e_magic == IMAGE_DOS_SIGNATURE &&
                Read(static_cast<DWORD>(dos.e_lfanew), &m_nt) && m_nt.Signature == IMAGE_NT_SIGNATURE &&
                m_nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
        DWORD pos = static_cast<DWORD>(dos.e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                    m_nt.FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; m_bOk && i < m_nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section = {};
            m_bOk = Read(pos + i * sizeof(section), &section);
            m_sections.push_back(section);
        }
    }

    bool Ok() const { return m_bOk; }
    const IMAGE_NT_HEADERS32& Nt() const { return m_nt; }
    const IMAGE_DATA_DIRECTORY& Directory(int n) const { return m_nt.OptionalHeader.DataDirectory[n]; }

    // The DLL names of the import directory, or nothing when it cannot be read.
    std::vector<std::string> ImportedDlls() const
    {
        std::vector<std::string> names;
        DWORD pos = FileOffset(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
        IMAGE_IMPORT_DESCRIPTOR entry = {};
        for (; Read(pos, &entry) && entry.Name != 0; pos += sizeof(entry)) {
            DWORD name = FileOffset(entry.Name);
            size_t end = name < m_bytes.size() ? m_bytes.find('\0', name) : std::string::npos;
            if (end == std::string::npos)
                return {};
            names.push_back(m_bytes.substr(name, end - name));
        }
        return names;
    }

    // The names of the functions imported by name, of every DLL.
    std::vector<std::string> ImportedFunctions() const
    {
        std::vector<std::string> names;
        DWORD pos = FileOffset(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
        IMAGE_IMPORT_DESCRIPTOR entry = {};
        for (; Read(pos, &entry) && entry.Name != 0; pos += sizeof(entry)) {
            DWORD thunk = FileOffset(entry.OriginalFirstThunk ? entry.OriginalFirstThunk : entry.FirstThunk);
            IMAGE_THUNK_DATA32 data = {};
            for (; Read(thunk, &data) && data.u1.AddressOfData != 0; thunk += sizeof(data)) {
                if (IMAGE_SNAP_BY_ORDINAL32(data.u1.Ordinal))
                    continue;
                DWORD name = FileOffset(data.u1.AddressOfData) + sizeof(WORD);  // after the hint
                size_t end = name < m_bytes.size() ? m_bytes.find('\0', name) : std::string::npos;
                if (end == std::string::npos)
                    return {};
                names.push_back(m_bytes.substr(name, end - name));
            }
        }
        return names;
    }

private:
    template <typename T> bool Read(DWORD pos, T* out) const
    {
        if (pos > m_bytes.size() || m_bytes.size() - pos < sizeof(T))
            return false;
        memcpy(out, m_bytes.data() + pos, sizeof(T));
        return true;
    }

    // Where the byte at a virtual address lies in the file; past the end if nowhere.
    DWORD FileOffset(DWORD rva) const
    {
        for (const IMAGE_SECTION_HEADER& s : m_sections)
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.SizeOfRawData)
                return s.PointerToRawData + (rva - s.VirtualAddress);
        return static_cast<DWORD>(m_bytes.size());
    }

    std::string m_bytes;
    IMAGE_NT_HEADERS32 m_nt = {};
    std::vector<IMAGE_SECTION_HEADER> m_sections;
    bool m_bOk = false;
};

bool IsSystemDll(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const char* const system[] = {
        "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll",
        "comctl32.dll", "comdlg32.dll", "ole32.dll", "oleaut32.dll", "version.dll", "msvcrt.dll",
    };
    for (const char* dll : system)
        if (name == dll)
            return true;
    return false;
}

}  // namespace

TEST(ShippedImages, ThirtyTwoBitWithAslrAndDep)
{
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        PeImage image(e2e::NativePath(exe.path));
        ASSERT_TRUE(image.Ok());
        const IMAGE_NT_HEADERS32& nt = image.Nt();
        EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt.FileHeader.Machine);
        EXPECT_EQ(exe.subsystem, nt.OptionalHeader.Subsystem);
        EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
        EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
        // A movable image needs its relocations: a stripped file keeps them.
        EXPECT_FALSE(nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
        EXPECT_GT(image.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u);
    }
}

TEST(ShippedImages, RunFromSwapAndTerminalServerAware)
{
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        std::string path = e2e::NativePath(exe.path);
        PeImage image(path);
        ASSERT_TRUE(image.Ok());
        const IMAGE_NT_HEADERS32& nt = image.Nt();
        // A stick pulled while the program runs must not take its pages along.
        EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP);
        EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_NET_RUN_FROM_SWAP);
        EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE);
        // The flags are set after linking: the checksum must be the file's again.
        DWORD nHeaderSum = 0, nComputedSum = 0;
        ASSERT_EQ(static_cast<DWORD>(CHECKSUM_SUCCESS),
                  ::MapFileAndCheckSumA(&path[0], &nHeaderSum, &nComputedSum));
        EXPECT_NE(0u, nHeaderSum);
        EXPECT_EQ(nComputedSum, nHeaderSum);
    }
}

TEST(ShippedImages, ImportOnlySystemDlls)
{
    // The C and C++ runtimes and the stack protector's support are linked in.
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        PeImage image(e2e::NativePath(exe.path));
        ASSERT_TRUE(image.Ok());
        std::vector<std::string> dlls = image.ImportedDlls();
        EXPECT_FALSE(dlls.empty());
        for (const std::string& dll : dlls)
            EXPECT_TRUE(IsSystemDll(dll)) << dll;
    }
}

// The program's text is GBK on every machine: it reaches the system only
// through the wide calls, converted with code page 936, never through an
// ANSI function, which would convert with the machine's code page. What the
// C runtime and the stack protector import in ANSI form carries no text of
// the program.
TEST(ShippedImages, TheShippedProgramsCallNoAnsiFunctionOfTheirOwn)
{
    const char* const runtimeOwn[] = {
        "CreateEventA", "CreateSemaphoreA", "GetStartupInfoA", "OutputDebugStringA", "GetModuleHandleA",
        "LoadLibraryA", "CryptAcquireContextA",
    };
    const char* const programs[] = {
        RESOURCES_VELMORA_EXE,
#ifdef RESOURCES_MARKUP_VIEW_EXE
        RESOURCES_MARKUP_VIEW_EXE,
#endif
#ifdef RESOURCES_STICK_CHECK_EXE
        RESOURCES_STICK_CHECK_EXE,
#endif
    };
    for (const char* path : programs) {
        SCOPED_TRACE(path);
        PeImage image(e2e::NativePath(path));
        ASSERT_TRUE(image.Ok());
        std::vector<std::string> functions = image.ImportedFunctions();
        EXPECT_GT(functions.size(), 50u);
        for (const std::string& name : functions) {
            bool bAnsi = name.size() > 2 && name.back() == 'A' &&
                         (islower(static_cast<unsigned char>(name[name.size() - 2])) ||
                          isdigit(static_cast<unsigned char>(name[name.size() - 2])));
            bool bRuntime = false;
            for (const char* own : runtimeOwn)
                bRuntime = bRuntime || name == own;
            EXPECT_FALSE(bAnsi && !bRuntime) << name;
            EXPECT_NE("WinExec", name);
        }
    }
}
