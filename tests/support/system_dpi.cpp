// The DPI of programs started in the prefix (see system_dpi.h).
#include "tests/support/system_dpi.h"

namespace testbed {

namespace {

const WCHAR kDesktopKey[] = L"Control Panel\\Desktop";
const WCHAR kLogPixels[] = L"LogPixels";

} // namespace

DpiForNewPrograms::DpiForNewPrograms(DWORD nDpi)
{
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    DWORD dwSize = sizeof(m_dwOld);
    m_bHadOld = ::RegQueryValueExW(hKey, kLogPixels, nullptr, &m_dwOldType, reinterpret_cast<BYTE*>(&m_dwOld),
                                   &dwSize) == ERROR_SUCCESS && dwSize == sizeof(m_dwOld);
    m_bSet = ::RegSetValueExW(hKey, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nDpi),
                              sizeof(nDpi)) == ERROR_SUCCESS;
    ::RegCloseKey(hKey);
}

DpiForNewPrograms::~DpiForNewPrograms()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    if (m_bHadOld)
        ::RegSetValueExW(hKey, kLogPixels, 0, m_dwOldType, reinterpret_cast<const BYTE*>(&m_dwOld),
                         sizeof(m_dwOld));
    else
        ::RegDeleteValueW(hKey, kLogPixels);
    ::RegCloseKey(hKey);
}

} // namespace testbed
