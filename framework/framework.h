// The whole class layer in one include, for program code that uses much of it.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"
#include "framework/c_string_array.h"
#include "framework/c_ptr_array.h"
#include "framework/c_file_find.h"
