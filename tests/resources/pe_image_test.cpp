// The shipped programs as Windows loads them, read from their files: 32-bit
// images that may be placed at any base (ASLR, with the relocations that
// needs) and keep their data from running (DEP), run from the swap file when
// started from a stick or a share, terminal-server aware, importing only DLLs
// that every Windows takes from its system folder, with a load configuration
// that has Windows 10 and later look for their imports there alone.
#include "framework/win32.h"
#include "tests/resources/shipped_programs.h"
#include "tests/support/e2e_user.h"
#include "tests/support/known_dlls.h"
#include "tests/support/pe_file.h"

#include <imagehlp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>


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

// A DLL that is not a KnownDLL is looked for in the program's own folder
// first, on the stick, before the program's first instruction and before
// anything it does against planted DLLs: every import must be one that each
// Windows the programs run on takes from its system folder. The C and C++
// runtimes and the stack protector's support are linked in.
TEST(ShippedImages, ImportOnlyWhatEveryWindowsTakesFromItsSystemFolder)
{
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        PeImage image(e2e::NativePath(exe.path));
        ASSERT_TRUE(image.Ok());
        std::vector<std::string> dlls = image.ImportedDlls();
        EXPECT_FALSE(dlls.empty());
        for (const std::string& dll : dlls)
            for (const KnownDllTable& table : kKnownDlls)
                EXPECT_TRUE(InKnownDlls(table, dll)) << dll << " is no KnownDLL of " << table.version;
    }
}

// The load configuration as the loader reads it: entry 10 of the directory
// gives the 64 bytes every Windows from XP on accepts, in a section that is
// read only; its own size agrees; DependentLoadFlags asks for System32
// alone; nothing else is set, so no heap setting, no cookie the loader
// would write and no handler table changes what the program did before.
TEST(ShippedImages, LoadConfigurationTakesTheImportsFromSystem32)
{
    for (const ShippedProgram& exe : kShippedPrograms) {
        SCOPED_TRACE(exe.path);
        PeImage image(e2e::NativePath(exe.path));
        ASSERT_TRUE(image.Ok());
        ASSERT_GT(image.Nt().OptionalHeader.NumberOfRvaAndSizes, static_cast<DWORD>(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG));
        const IMAGE_DATA_DIRECTORY& entry = image.Directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
        EXPECT_EQ(64u, entry.Size);
        const IMAGE_SECTION_HEADER* pSection = image.SectionOf(entry.VirtualAddress);
        ASSERT_NE(nullptr, pSection);
        EXPECT_TRUE(pSection->Characteristics & IMAGE_SCN_MEM_READ);
        EXPECT_FALSE(pSection->Characteristics & (IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE));

        BYTE config[64] = {};
        ASSERT_TRUE(image.ReadRva(entry.VirtualAddress, &config));
        DWORD nSize = 0;
        WORD nDependentLoadFlags = 0;
        memcpy(&nSize, config, sizeof(nSize));
        memcpy(&nDependentLoadFlags, config + 54, sizeof(nDependentLoadFlags));  // after CSDVersion
        EXPECT_EQ(64u, nSize);
        EXPECT_EQ(LOAD_LIBRARY_SEARCH_SYSTEM32, nDependentLoadFlags);
        config[54] = config[55] = 0;
        for (size_t i = 4; i < sizeof(config); ++i)
            EXPECT_EQ(0, config[i]) << "byte " << i;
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
