// The load configuration of the programs that ship on the stick.
//
// Its DependentLoadFlags tell Windows 10 (version 1607) and later to resolve
// the program's own imports in System32 alone, before the program's first
// instruction and before NarrowDllSearch (dll_search.h) can run; older
// Windows ignore the field. The programs import only KnownDLLs, which every
// Windows takes from the system folder anyway; this keeps it so for what
// those load as their imports.
//
// The structure is the 64-byte form that every Windows from XP on reads: for
// a 32-bit image the directory must give that size for XP to accept it, and
// the structure's own size says which fields it has. It names no security
// cookie, so the loader writes none: the stack protector's guard and the C
// runtime's cookie are seeded by their own code at start-up, as before. Nor
// does it name a table of safe exception handlers, which the image never had.
//
// The toolchain's C runtime defines no _load_config_used, and this linker
// does not enter one in the image's directory: the structure goes into a
// section of its own, which cmake/load_config.py enters after linking (a
// linker that does it itself points at the same place).
#include "framework/win32.h"

#include <stddef.h>

struct LoadConfig32
{
    DWORD Size;
    DWORD TimeDateStamp;
    WORD MajorVersion;
    WORD MinorVersion;
    DWORD GlobalFlagsClear;
    DWORD GlobalFlagsSet;
    DWORD CriticalSectionDefaultTimeout;
    DWORD DeCommitFreeBlockThreshold;
    DWORD DeCommitTotalFreeThreshold;
    DWORD LockPrefixTable;
    DWORD MaximumAllocationSize;
    DWORD VirtualMemoryThreshold;
    DWORD ProcessHeapFlags;
    DWORD ProcessAffinityMask;
    WORD CSDVersion;
    WORD DependentLoadFlags;  // Reserved1 in the headers of this toolchain
    DWORD EditList;
    DWORD SecurityCookie;
};

static_assert(offsetof(LoadConfig32, DependentLoadFlags) == 54, "the field's place in the structure");
static_assert(sizeof(LoadConfig32) == 64, "the size every Windows from XP on reads");

namespace {

constexpr LoadConfig32 MakeLoadConfig()
{
    LoadConfig32 config = {};
    config.Size = sizeof(LoadConfig32);
    config.DependentLoadFlags = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return config;
}

} // namespace

extern "C" [[gnu::section(".loadcfg"), gnu::used]] const LoadConfig32 _load_config_used = MakeLoadConfig();
