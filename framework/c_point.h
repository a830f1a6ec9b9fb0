// CPoint and CSize: a POINT and a SIZE with the constructors the program's
// handlers and text measurements use.
#pragma once

#include "framework/win32.h"

class CPoint : public POINT
{
public:
    CPoint(int nX, int nY) { x = nX; y = nY; }
    // From the lParam of a mouse message: signed 16-bit coordinates, so
    // positions left of or above the window come out negative.
    explicit CPoint(LPARAM lParam)
    {
        x = static_cast<short>(LOWORD(lParam));
        y = static_cast<short>(HIWORD(lParam));
    }
};

class CSize : public SIZE
{
public:
    CSize(SIZE size) { cx = size.cx; cy = size.cy; }
};
