// The programs that ship on the stick, as this build made them:
//   ShippedProgram, kShippedPrograms
#pragma once

#include "framework/win32.h"

struct ShippedProgram {
    const char* path;  // host path of the built file
    WORD subsystem;
};

inline const ShippedProgram kShippedPrograms[] = {
    {RESOURCES_VELMORA_EXE, IMAGE_SUBSYSTEM_WINDOWS_GUI},
#ifdef RESOURCES_MARKUP_VIEW_EXE
    {RESOURCES_MARKUP_VIEW_EXE, IMAGE_SUBSYSTEM_WINDOWS_GUI},
#endif
#ifdef RESOURCES_STICK_CHECK_EXE
    {RESOURCES_STICK_CHECK_EXE, IMAGE_SUBSYSTEM_WINDOWS_CUI},
#endif
};
