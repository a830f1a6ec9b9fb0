// CStatic (see c_static.h).
#include "framework/c_static.h"

BEGIN_MESSAGE_MAP(CStatic, CWnd)
END_MESSAGE_MAP()
