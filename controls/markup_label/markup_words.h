// NextWord: cuts a run of markup text into words for DrawTextRun and turns
// entity codes (ENTITY_MARK and a placeholder byte) into their characters.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// Returns the next word of the zero-terminated run at pCursor and advances
// pCursor past it. A word ends after the first raw blank, which it includes;
// at an LF, which it gives as one trailing blank with bLineBreak set; or at
// the end of the run. A CR is dropped (one per byte pass, so a second CR in a
// row is kept); a blank that an entity gave does not end the word; a mark at
// the very end of the run is consumed and gives nothing. Whenever the cursor
// is not at the end, at least one byte is consumed.
CString NextWord(const char*& pCursor, BOOL& bLineBreak);
