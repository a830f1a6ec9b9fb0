// HelpProgramStandIn (see help_program.h).
#include "tests/support/help_program.h"

#include "tests/support/e2e_user.h"

HelpProgramStandIn::HelpProgramStandIn(const std::string& modulePath, const char* pszForProgram)
{
    char szWindows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    m_strTarget = std::string(szWindows) + "\\winhlp32.exe";
    m_strBackup = m_strTarget + ".stand-in-original";
    // A file already there is renamed, not overwritten, so that the destructor can move it back;
    // m_bMoved stays false if there was none to move.
    m_bMoved = ::MoveFileExA(m_strTarget.c_str(), m_strBackup.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    m_bInstalled = ::CopyFileA(e2e::NativePath(modulePath.c_str()).c_str(), m_strTarget.c_str(), FALSE) != 0;

    std::string strKey = "Software\\Wine\\DllOverrides";
    if (pszForProgram) {
        m_strAppKey = std::string("Software\\Wine\\AppDefaults\\") + pszForProgram;
        strKey = m_strAppKey + "\\DllOverrides";
    }
    // The 7 bytes are "native" and its terminator. If the key opens but the value cannot be set,
    // m_hKey is still held and the destructor closes it.
    m_bOverride = ::RegCreateKeyExA(HKEY_CURRENT_USER, strKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &m_hKey, nullptr) == ERROR_SUCCESS &&
                  ::RegSetValueExA(m_hKey, "winhlp32.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>("native"),
                                   7) == ERROR_SUCCESS;
}

HelpProgramStandIn::~HelpProgramStandIn()
{
    if (m_hKey) {
        ::RegDeleteValueA(m_hKey, "winhlp32.exe");
        ::RegCloseKey(m_hKey);
        // RegDeleteKey refuses a key that has subkeys, so DllOverrides goes before its parent. The
        // override key shared by all programs is kept and loses only the value.
        if (!m_strAppKey.empty()) {
            ::RegDeleteKeyA(HKEY_CURRENT_USER, (m_strAppKey + "\\DllOverrides").c_str());
            ::RegDeleteKeyA(HKEY_CURRENT_USER, m_strAppKey.c_str());
        }
    }
    ::DeleteFileA(m_strTarget.c_str());
    if (m_bMoved)
        ::MoveFileExA(m_strBackup.c_str(), m_strTarget.c_str(), MOVEFILE_REPLACE_EXISTING);
}
