// AppCommandText and BuildHandlerCommandLine.
#include "controls/markup_label/markup_links.h"

#include "framework/code_page.h"

#include <string.h>

const char* AppCommandText(const char* pszTarget)
{
    if (!pszTarget)
        return nullptr;
    if (CString::PrefixNoCase(pszTarget, "APP:", 4))
        return pszTarget + 4;
    if (CString::PrefixNoCase(pszTarget, "\"APP:", 5))
        return pszTarget + 5;
    return nullptr;
}

namespace {

// Number of backslashes that end the text. The last byte of a double-byte
// character may be 0x5C too; it is part of that character, not a backslash.
int TrailingBackslashes(const char* psz)
{
    int nCount = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(psz); *p; ++p) {
        if (IsLeadByte(*p) && p[1]) {
            ++p;
            nCount = 0;
        } else {
            nCount = *p == '\\' ? nCount + 1 : 0;
        }
    }
    return nCount;
}

}  // namespace

BOOL BuildHandlerCommandLine(const char* pszTemplate, const char* pszTarget, CString& strCommand)
{
    strCommand.Empty();
    if (!pszTemplate || !pszTarget || strchr(pszTarget, '"'))
        return FALSE;

    CString strLine(pszTemplate);
    int nPlaceholder = strLine.Find("\"%1\"");
    if (nPlaceholder < 0)
        nPlaceholder = strLine.Find("%1");
    if (nPlaceholder >= 0)
        strLine = strLine.Left(nPlaceholder);

    strLine += " \"";
    strLine += pszTarget;
    strLine += CString('\\', TrailingBackslashes(pszTarget));
    strLine += '"';
    // A command line cut short would start something else than the target.
    if (strLine.GetLength() + 1 > COMMAND_LINE_SIZE)
        return FALSE;
    strCommand = strLine;
    return TRUE;
}
