// CStringArray: a growable array of CString, indexed from 0.
#pragma once

#include "framework/c_string.h"
#include "framework/element_array.h"

class CStringArray : public ElementArray<CString>
{
};
