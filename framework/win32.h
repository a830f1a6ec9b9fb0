// The one way the program includes Win32. Every header that needs Win32 includes
// this file first, so that every translation unit sees the same declarations.
// <windowsx.h> is never included: its macros would rename our methods.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef STRICT
#define STRICT
#endif

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
