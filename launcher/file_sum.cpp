// SHA-256 through the CryptoAPI and the sum of a file (see file_sum.h).
#include "launcher/file_sum.h"

#include "framework/system_library.h"

#include <wincrypt.h>

#include <string.h>
#include <vector>

// The headers offer SHA-256 only for Windows Server 2003 and later, but
// XP SP3's RSA AES provider has it under the same number.
#ifndef CALG_SHA_256
#define CALG_SHA_256 (ALG_CLASS_HASH | ALG_TYPE_ANY | 12)
#endif

namespace {

// One provider for the process, acquired on first use and kept: acquiring
// it loads and initialises the provider each time, which costs more than
// the sum of a small file. CRYPT_VERIFYCONTEXT: no key container is needed
// or touched. PROV_RSA_AES with no name takes the type's default provider,
// which on XP SP3 is the "(Prototype)" AES provider and does SHA-256 too.
//
// The provider's DLL (rsaenh.dll, no KnownDLL) is registered by its bare
// name, and XP, Vista and 7 without the search update would look for it
// beside the program first: it is loaded from the system folder by its full
// path beforehand, so that the system's load by name finds it loaded.
HCRYPTPROV AcquireProvider()
{
    // Kept for the process.
    LoadSystemLibrary(L"rsaenh.dll");
    HCRYPTPROV hProv = 0;
    if (!::CryptAcquireContextW(&hProv, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return 0;
    return hProv;
}

HCRYPTPROV Provider()
{
    // Made once, whichever thread comes first (a static's first use is
    // thread-safe); a provider handle serves every thread.
    static const HCRYPTPROV s_hProv = AcquireProvider();
    return s_hProv;
}

// Pieces of 256 KB: large enough that the calls cost nothing beside the
// hashing, small enough for any machine.
const DWORD kPieceBytes = 256 * 1024;

} // namespace

Sha256::Sha256()
{
    HCRYPTPROV hProv = Provider();
    HCRYPTHASH hHash = 0;
    if (hProv != 0 && ::CryptCreateHash(hProv, CALG_SHA_256, 0, 0, &hHash))
        m_hHash = hHash;
}

Sha256::~Sha256()
{
    if (m_hHash != 0)
        ::CryptDestroyHash(static_cast<HCRYPTHASH>(m_hHash));
}

BOOL Sha256::Add(const void* pData, DWORD nBytes)
{
    if (m_hHash == 0)
        return FALSE;
    if (nBytes == 0)
        return TRUE;
    return ::CryptHashData(static_cast<HCRYPTHASH>(m_hHash), static_cast<const BYTE*>(pData), nBytes, 0);
}

BOOL Sha256::Finish(BYTE (&sum)[SHA256_BYTES])
{
    if (m_hHash == 0)
        return FALSE;
    DWORD nBytes = SHA256_BYTES;
    BOOL bDone = ::CryptGetHashParam(static_cast<HCRYPTHASH>(m_hHash), HP_HASHVAL, sum, &nBytes, 0) &&
                 nBytes == SHA256_BYTES;
    ::CryptDestroyHash(static_cast<HCRYPTHASH>(m_hHash));
    m_hHash = 0;
    return bDone;
}

BOOL SumOfFile(LPCWSTR pwszFile, FileSum& result, DWORD& nError, HANDLE* phKeep)
{
    if (phKeep != nullptr)
        *phKeep = INVALID_HANDLE_VALUE;
    nError = ERROR_SUCCESS;
    result = FileSum();
    // Others may read it meanwhile (a tool already running); nobody may
    // write it while it is summed.
    HANDLE hFile = ::CreateFileW(pwszFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        nError = ::GetLastError();
        return FALSE;
    }
    Sha256 hash;
    // Its own buffer: the launcher sums on two threads (a click, and its
    // look at itself).
    std::vector<BYTE> piece(kPieceBytes);
    BOOL bDone = hash.Ready();
    if (!bDone)
        nError = ::GetLastError();
    while (bDone) {
        DWORD nRead = 0;
        if (!::ReadFile(hFile, piece.data(), kPieceBytes, &nRead, nullptr)) {
            nError = ::GetLastError();
            bDone = FALSE;
            break;
        }
        if (nRead == 0)
            break;
        if (!hash.Add(piece.data(), nRead)) {
            nError = ::GetLastError();
            bDone = FALSE;
            break;
        }
        result.nSize += nRead;
    }
    if (bDone && !hash.Finish(result.sum)) {
        nError = ::GetLastError();
        bDone = FALSE;
    }
    if (bDone && phKeep != nullptr)
        *phKeep = hFile;
    else
        ::CloseHandle(hFile);
    if (!bDone && nError == ERROR_SUCCESS)
        nError = ERROR_READ_FAULT;
    return bDone;
}

std::string SumText(const BYTE (&sum)[SHA256_BYTES])
{
    static const char s_digits[] = "0123456789abcdef";
    std::string text;
    for (BYTE b : sum) {
        text += s_digits[b >> 4];
        text += s_digits[b & 15];
    }
    return text;
}

BOOL SumFromText(const char* pch, int nChars, BYTE (&sum)[SHA256_BYTES])
{
    if (nChars != 2 * SHA256_BYTES)
        return FALSE;
    for (int i = 0; i < nChars; ++i) {
        char c = pch[i];
        int n = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (n < 0)
            return FALSE;
        if (i % 2 == 0)
            sum[i / 2] = static_cast<BYTE>(n << 4);
        else
            sum[i / 2] |= static_cast<BYTE>(n);
    }
    return TRUE;
}
