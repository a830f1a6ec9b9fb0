// The seal's check before a click starts a stick tool: the launcher's own
// SealRefusal (the seal read and parsed, setup.ini, the tool and every file
// of the sealed kinds in its folder summed, the tree walked) on a sealed
// stick whose tool is a program of 1, 10 or 100 MB with two DLLs beside it,
// against its floor: the same files read once through the platform's
// SHA-256 in a plain loop (CreateFile, ReadFile, CryptHashData). The
// measured rate is what README turns into the cost of a click.
#include "bench/harness.h"

#include "framework/code_page.h"
#include "launcher/file_sum.h"
#include "launcher/seal_guard.h"
#include "launcher/stick_seal.h"
#include "launcher/tool_table.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

std::wstring TempStick(int nMb)
{
    WCHAR wsz[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, wsz);
    return std::wstring(wsz) + L"velmora-seal-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(nMb);
}

bool WriteFileOf(const std::wstring& path, size_t nBytes, char fill)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::string block(1 << 20, fill);
    bool bOk = true;
    for (size_t n = 0; bOk && n < nBytes; n += block.size()) {
        DWORD nPiece = static_cast<DWORD>(std::min(block.size(), nBytes - n)), nWritten = 0;
        bOk = ::WriteFile(h, block.data(), nPiece, &nWritten, nullptr) && nWritten == nPiece;
    }
    ::CloseHandle(h);
    return bOk;
}

// The floor: each file read once in the same pieces through the same hash.
void SumFiles(const std::vector<std::wstring>& files)
{
    for (const std::wstring& file : files) {
        HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        Sha256 hash;
        static std::vector<BYTE> piece(256 * 1024);
        DWORD nRead = 0;
        while (::ReadFile(h, piece.data(), static_cast<DWORD>(piece.size()), &nRead, nullptr) && nRead > 0)
            hash.Add(piece.data(), nRead);
        BYTE sum[SHA256_BYTES];
        hash.Finish(sum);
        ::CloseHandle(h);
    }
}

void RemoveStick(const std::wstring& root)
{
    for (const wchar_t* rel : { L"\\tool\\tool.exe", L"\\tool\\a.dll", L"\\tool\\b.dll", L"\\驱动和软件\\setup.ini",
                                L"\\驱动和软件\\seal.sha256" })
        ::DeleteFileW((root + rel).c_str());
    ::RemoveDirectoryW((root + L"\\tool").c_str());
    ::RemoveDirectoryW((root + L"\\驱动和软件").c_str());
    ::RemoveDirectoryW(root.c_str());
}

std::vector<BenchRow> RunSeal(const BenchOptions& options)
{
    std::vector<BenchRow> rows;
    for (int nMb : { 1, 10, 100 }) {
        const std::wstring root = TempStick(nMb);
        RemoveStick(root);
        ::CreateDirectoryW(root.c_str(), nullptr);
        ::CreateDirectoryW((root + L"\\tool").c_str(), nullptr);
        ::CreateDirectoryW((root + L"\\驱动和软件").c_str(), nullptr);
        const char kSetup[] = "[Tools_1]\r\nPath=tool\\tool.exe\r\n";
        if (!WriteFileOf(root + L"\\tool\\tool.exe", static_cast<size_t>(nMb) << 20, 'p') ||
            !WriteFileOf(root + L"\\tool\\a.dll", 200 * 1024, 'a') ||
            !WriteFileOf(root + L"\\tool\\b.dll", 50 * 1024, 'b') ||
            !WriteFileOf(root + L"\\驱动和软件\\setup.ini", 0, ' ')) {
            fprintf(stderr, "seal: cannot write the stick of %d MB\n", nMb);
            RemoveStick(root);
            continue;
        }
        HANDLE h = ::CreateFileW((root + L"\\驱动和软件\\setup.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, 0, nullptr);
        DWORD nWritten = 0;
        ::WriteFile(h, kSetup, sizeof(kSetup) - 1, &nWritten, nullptr);
        ::CloseHandle(h);

        CString strRoot;
        PathFromWide(root.c_str(), strRoot);
        ToolChoice choice = ChooseToolFile(CString(), CString(), strRoot, "tool\\tool.exe");
        // Sealed as StickCheck seals: the scope's files, summed.
        const SealScope scope = ScopeOfStickFile(strRoot, choice.strFile);
        std::vector<SealEntry> entries;
        std::vector<std::wstring> files;
        for (const std::wstring& rel : CollectScopeFiles(strRoot, scope)) {
            SealEntry e;
            e.strPath = rel;
            DWORD nError = 0;
            SumOfFile(StickPath(strRoot, rel).c_str(), e.sum, nError);
            entries.push_back(e);
            files.push_back(StickPath(strRoot, rel));
        }
        const std::string text = SealText(entries, "bench");
        h = ::CreateFileW(CWideText(SealFilePath(strRoot)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &nWritten, nullptr);
        ::CloseHandle(h);

        CString strText;
        if (SealRefusal(strRoot, choice, strText)) {
            fprintf(stderr, "seal: the sealed stick is refused: %s\n", static_cast<LPCSTR>(strText));
        }
        const int nReps = nMb >= 100 ? 7 : 11;
        const PairTiming t = TimePair([&] { SealRefusal(strRoot, choice, strText); }, [&] { SumFiles(files); },
                                      PlanFor(options, nReps, nMb >= 100 ? 1 : 50000));
        char szSize[64];
        snprintf(szSize, sizeof(szSize), "%d MB program + 2 DLLs", nMb);
        rows.push_back(RatioRow("seal check before a start (SealRefusal)", szSize, t.dMeasuredUs, t.dBaselineUs,
                                1.15));
        const double dMb = (nMb * 1048576.0 + 250 * 1024) / 1048576.0;
        char szRate[96];
        snprintf(szRate, sizeof(szRate), "%.0f MB/s checked; floor %.0f MB/s", dMb / (t.dMeasuredUs / 1e6),
                 dMb / (t.dBaselineUs / 1e6));
        rows.push_back(InfoRow(std::string("  rate: ") + szRate, szSize, t.dMeasuredUs));
        RemoveStick(root);
    }
    return rows;
}

const BenchGroupRegistrar registrar(60, "seal", RunSeal);

} // namespace
