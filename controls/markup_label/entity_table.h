// EntityTable: the 24 character entities of the markup and the placeholder
// scheme that carries them through parsing: before any tag is examined each
// entity name becomes ENTITY_MARK followed by the entity's placeholder byte,
// and NextWord turns those two bytes back into the entity's character.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

const char ENTITY_MARK = '\x01';

struct EntityRow
{
    const char* name;        // "&amp;" etc.; a null name ends the table
    unsigned char placeholder; // set by NumberEntities: 2 for row 0, 3 for row 1, ...
    unsigned char character; // byte of code page 1252
};

const int ENTITY_COUNT = 24;
// ENTITY_COUNT rows in alphabetical order of their names, then the end row.
// Declared without its bound so that the definition's row count is checked.
extern EntityRow EntityTable[];

// Gives row i the placeholder i + 2 (never 0, which ends a string, nor 1,
// the mark). Every call assigns the same values.
void NumberEntities();

// The character of the first row whose placeholder is b; a space when no
// row has it.
unsigned char EntityCharFromPlaceholder(unsigned char b);

// Replaces, in table order ("&amp;" first), every occurrence of each entity
// name in the whole text by ENTITY_MARK and its placeholder; case-sensitive,
// exact bytes, left to right without rescanning what was put in. Numbers the
// table first if that has not happened yet.
void ReplaceEntities(CString& strText);
