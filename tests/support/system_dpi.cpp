// The DPI of programs started in the prefix (see system_dpi.h).
#include "tests/support/system_dpi.h"

#include "tests/support/test_bed.h"

#include <stdio.h>

namespace testbed {

namespace {

// Sets the DPI value in the user's registry for programs started later, and puts the old one back.
// Only under Wine is anything written; elsewhere the object merely tells whether the wanted DPI is
// the one in force. The constructor notes the old value before it writes, and the destructor
// relies on those notes.
const WCHAR kDesktopKey[] = L"Control Panel\\Desktop";
const WCHAR kLogPixels[] = L"LogPixels";

} // namespace

DWORD DpiNow()
{
    HDC hDC = ::GetDC(nullptr);
    const int nDpi = ::GetDeviceCaps(hDC, LOGPIXELSY);
    ::ReleaseDC(nullptr, hDC);
    return nDpi > 0 ? static_cast<DWORD>(nDpi) : 96;
}

std::vector<DWORD> DpisToCheck(std::initializer_list<DWORD> underWine)
{
    if (OnWine())
        return std::vector<DWORD>(underWine);
    // Said in the test's output, which the test kit's report keeps.
    ::printf("On Windows: checked at the DPI the machine gives programs now, %lu, not at a DPI set by the "
             "test\n", static_cast<unsigned long>(DpiNow()));
    return { DpiNow() };
}

DpiForNewPrograms::DpiForNewPrograms(DWORD nDpi)
{
    if (!OnWine()) {
        // With the screen at 96, asking for 96 gives true and asking for 120 gives false.
        // m_bWritten stays false, so the destructor leaves the registry alone.
        m_bSet = nDpi == DpiNow();
        return;
    }
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    DWORD dwSize = sizeof(m_dwOld);
    // This must come before the write below, which replaces the value. The type is kept with the
    // data so that both go back.
    m_bHadOld = ::RegQueryValueExW(hKey, kLogPixels, nullptr, &m_dwOldType, reinterpret_cast<BYTE*>(&m_dwOld),
                                   &dwSize) == ERROR_SUCCESS && dwSize == sizeof(m_dwOld);
    m_bSet = ::RegSetValueExW(hKey, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nDpi),
                              sizeof(nDpi)) == ERROR_SUCCESS;
    m_bWritten = m_bSet;
    ::RegCloseKey(hKey);
}

DpiForNewPrograms::~DpiForNewPrograms()
{
    if (!m_bWritten)
        return;
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    // A value that was not there before is deleted, not written back as 0.
    if (m_bHadOld)
        ::RegSetValueExW(hKey, kLogPixels, 0, m_dwOldType, reinterpret_cast<const BYTE*>(&m_dwOld),
                         sizeof(m_dwOld));
    else
        ::RegDeleteValueW(hKey, kLogPixels);
    ::RegCloseKey(hKey);
}

} // namespace testbed
