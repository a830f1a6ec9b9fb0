// WriteOut (see console_out.h).
#include "programs/stick_check/console_out.h"

namespace {

std::wstring ToUtf16(const std::string& strAnsi)
{
    int n = ::MultiByteToWideChar(CP_ACP, 0, strAnsi.data(), static_cast<int>(strAnsi.size()),
                                  nullptr, 0);
    std::wstring text(n > 0 ? n : 0, L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_ACP, 0, strAnsi.data(), static_cast<int>(strAnsi.size()), &text[0], n);
    return text;
}

} // namespace

void WriteOut(DWORD nStdHandle, const std::string& strAnsi)
{
    HANDLE hOut = ::GetStdHandle(nStdHandle);
    if (hOut == nullptr || hOut == INVALID_HANDLE_VALUE || strAnsi.empty())
        return;

    DWORD nMode = 0;
    if (::GetConsoleMode(hOut, &nMode)) {
        // A console takes UTF-16 whatever code page it was set to. It may
        // refuse one write much above 64 KB, so a long report goes in pieces
        // that never split a surrogate pair.
        const size_t kPiece = 8192;
        std::wstring text = ToUtf16(strAnsi);
        for (size_t nDone = 0; nDone < text.size();) {
            size_t n = text.size() - nDone < kPiece ? text.size() - nDone : kPiece;
            if (n == kPiece && IS_HIGH_SURROGATE(text[nDone + n - 1]))
                --n;
            DWORD nWritten = 0;
            if (!::WriteConsoleW(hOut, text.data() + nDone, static_cast<DWORD>(n), &nWritten, nullptr) ||
                nWritten == 0)
                return;
            nDone += nWritten;
        }
        return;
    }

    std::string bytes = strAnsi;
    const UINT nCodePage = ::GetConsoleOutputCP();
    if (nCodePage != 0 && nCodePage != ::GetACP()) {
        std::wstring text = ToUtf16(strAnsi);
        int n = ::WideCharToMultiByte(nCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                      0, nullptr, nullptr);
        if (n > 0) {
            bytes.assign(n, '\0');
            ::WideCharToMultiByte(nCodePage, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n,
                                  nullptr, nullptr);
        }
    }
    for (size_t nDone = 0; nDone < bytes.size();) {
        DWORD nWritten = 0;
        if (!::WriteFile(hOut, bytes.data() + nDone, static_cast<DWORD>(bytes.size() - nDone), &nWritten,
                         nullptr) || nWritten == 0)
            return;  // a closed pipe: nothing more to tell anyone
        nDone += nWritten;
    }
}
