// CPtrArray: a growable array of untyped pointers, indexed from 0.
// It never owns what the pointers point to: whoever adds them frees them.
#pragma once

#include "framework/element_array.h"

class CPtrArray : public ElementArray<void*>
{
};
