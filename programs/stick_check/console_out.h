// How StickCheck's text (program text: GBK) reaches whoever reads it:
//   WriteOut            to standard output or error: a console, a file or a pipe
//   WrapToColumns       the lines of a report fitted to a console's width
//   WaitForKeyIfAlone   keeps a console window that only StickCheck uses open
#pragma once

#include "framework/win32.h"

#include <string>

// On a console the text goes in UTF-16, so it reads right whatever the
// console's code page, wrapped at the console's width. Redirected, it is
// not wrapped; on a machine whose ANSI code page is 936 it is written as
// before (GBK, or the console's code page when it was switched to another),
// on any other machine in UTF-8, with a byte-order mark at the start of a
// file (see the comment in console_out.cpp for why).
void WriteOut(DWORD nStdHandle, const std::string& strText);

// Each line longer than nColumns - 1 columns broken at character boundaries
// (a double-byte character takes two columns, one byte one), preferably
// after a blank or next to a Chinese character; the continuation lines are
// indented as far as the line's own text starts (after its blanks and a
// "12. " number). One column is kept free: a line that fills the console's
// width would make the console begin a blank line of its own.
std::string WrapToColumns(const std::string& strText, int nColumns);

// When StickCheck is the only process on its console (started from
// Explorer, whose console window closes with it), says so on a last line
// and waits for a key; otherwise does nothing.
void WaitForKeyIfAlone();
