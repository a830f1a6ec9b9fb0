// SHA-256 through the system's CryptoAPI (the RSA AES provider, in ADVAPI32
// from XP SP3 on), and the sum of a whole file read once:
//   Sha256      one sum, fed in pieces
//   FileSum     a file's size and sum
//   SumOfFile   a file read once, piece by piece, into a FileSum
//   SumText     32 bytes as 64 lower-case hexadecimal digits
//
// ADVAPI32 is imported statically and is a KnownDLL; the provider's own
// DLL (rsaenh.dll) is loaded by full path from the system folder before the
// system asks for it by name, so nothing is loaded by a bare name here.
#pragma once

#include "framework/win32.h"

#include <string>

const int SHA256_BYTES = 32;

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // FALSE when the system has no SHA-256 (no RSA AES provider) or a step
    // failed; GetLastError tells why.
    BOOL Ready() const { return m_hHash != 0; }
    BOOL Add(const void* pData, DWORD nBytes);
    // The sum of everything added; the object takes nothing more afterwards.
    BOOL Finish(BYTE (&sum)[SHA256_BYTES]);

private:
    ULONG_PTR m_hHash = 0;  // HCRYPTHASH
};

struct FileSum
{
    ULONGLONG nSize = 0;
    BYTE sum[SHA256_BYTES] = {};
};

// FALSE with the system's error code in nError when the file cannot be
// opened or read whole (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND for a
// missing one). With phKeep, a file summed is left open and its handle
// given there (the caller closes it): while it is open nobody can write,
// rename or delete the file, so what was summed is what others read.
BOOL SumOfFile(LPCWSTR pwszFile, FileSum& result, DWORD& nError, HANDLE* phKeep = nullptr);

std::string SumText(const BYTE (&sum)[SHA256_BYTES]);
// 64 hexadecimal digits (either case) into 32 bytes; FALSE for anything else.
BOOL SumFromText(const char* pch, int nChars, BYTE (&sum)[SHA256_BYTES]);
