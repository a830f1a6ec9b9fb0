// The tests' own system calls speak as the program does: their strings are
// program text (GBK), converted with code page 936 at the wide call, so that
// a test reads and finds the same texts on a machine of any code page.
//   Wide(text)   UTF-16 of program text, for a wide call
//   Gbk(wide)    program text of UTF-16 that a wide call gave
#pragma once

#include "framework/code_page.h"

#include <string>

inline std::wstring Wide(const std::string& text)
{
    return CWideText(text.data(), static_cast<int>(text.size())).Text();
}

inline std::string Gbk(const wchar_t* pwsz, int nChars = -1)
{
    CString text = TextFromWide(pwsz, nChars);
    return std::string(static_cast<LPCSTR>(text), text.GetLength());
}
