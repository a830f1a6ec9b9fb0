// CStatic: a Win32 static control. With SS_NOTIFY it tells its parent of
// clicks (STN_CLICKED), which reach its own ON_CONTROL_REFLECT entries.
#pragma once

#include "framework/win32.h"
#include "framework/c_wnd.h"

class CStatic : public CWnd
{
public:
    CStatic() = default;
    ~CStatic() override = default;

protected:
    DECLARE_MESSAGE_MAP()
};
