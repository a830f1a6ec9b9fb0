// SharedCursor: who holds which cursor handle among the image buttons.
//
// A button takes over the cursor it is given and destroys it when it goes,
// but the launcher hands one and the same handle to all its buttons. The
// count per handle makes sure that handle is destroyed once, by the last
// button that holds it, and never while another button still shows it.
#pragma once

#include "framework/win32.h"

class SharedCursor
{
public:
    // One more holder of hCursor. NULL is not counted.
    static void Acquire(HCURSOR hCursor);
    // One holder less; the last one destroys the cursor (DestroyCursor).
    // NULL, or a handle nobody acquired, is left alone.
    static void Release(HCURSOR hCursor);
    // Holders of hCursor right now (0 for NULL or an unknown handle).
    static int HolderCount(HCURSOR hCursor);

    SharedCursor() = delete;
};
