// FindMisreadName: a name of the kit as an unpacker got it wrong.
//
// The kit's archive stores its names in GBK without the UTF-8 flag. A zip
// folder reads such a name in the machine's OEM code page: right on a
// Chinese Windows (936), wrong on any other (驱动和软件 comes out as
// ╟²╢»║═╚φ╝■ on an English one, 437). A kit packed again with UTF-8 names and
// read where the UTF-8 flag is ignored gives the UTF-8 bytes read in the OEM
// code page. StickCheck recognises these forms by making them as the
// unpacker did: the name's stored bytes read in each code page, as the
// system reads them.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

struct MisreadName
{
    CString strShown;      // the name found, as program text to show ('?' for what GBK lacks)
    LPCSTR pszStored = ""; // how the archive held the name: "GBK" or "UTF-8"
    UINT nCodePage = 0;    // the code page it was read in
    LPCSTR pszReader = ""; // who reads names in it
};

// The entry directly in strRoot (E: or E:\tools), a folder or a file as
// bFolder says, whose name is pszName (program text) misread. FALSE when
// there is none.
BOOL FindMisreadName(const CString& strRoot, LPCSTR pszName, BOOL bFolder, MisreadName& found);
