// The input events of a user, as SendInput takes them:
//   KeyInput, MouseInput, AbsolutePoint
// Header-only, so that the UI driver program, which links nothing of the
// tests, builds its events the same way as the in-process test helpers.
#pragma once

#include "framework/win32.h"

// A key going down or up; the keys of the navigation block are extended
// keys, as a real keyboard reports them.
inline INPUT KeyInput(WORD vk, bool bRelease)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(vk, 0));
    switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_HOME: case VK_END: case VK_DELETE:
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
    }
    if (bRelease)
        input.ki.dwFlags |= KEYEVENTF_KEYUP;
    return input;
}

inline INPUT MouseInput(DWORD dwFlags, LONG dx = 0, LONG dy = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = dwFlags;
    return input;
}

// Absolute coordinates run from 0 to 65535 over the primary screen; rounding
// up lands the scaled value on the pixel asked for. False when the screen
// has no size.
inline bool AbsolutePoint(long x, long y, LONG* pnx, LONG* pny)
{
    long cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    if (cx <= 0 || cy <= 0)
        return false;
    *pnx = static_cast<LONG>((x * 65536L + cx - 1) / cx);
    *pny = static_cast<LONG>((y * 65536L + cy - 1) / cy);
    return true;
}
