// What every program that ships on the stick carries against DLLs planted
// beside it, linked in by including this header in the source of its entry
// point:
//   NarrowDllSearch       run before every other constructor (dll_search.h)
//   _load_config_used     the load configuration (load_config.cpp)
// Both live in the library; the references below make the linker take them
// into the program, which refers to them nowhere else.
#pragma once

#include "framework/dll_search.h"

extern "C" const struct LoadConfig32 _load_config_used;

namespace {

[[gnu::used]] const void* const kShippedLoadConfig = &_load_config_used;
[[gnu::used]] BOOL (*const kShippedDllSearch)() = &NarrowDllSearch;

} // namespace
