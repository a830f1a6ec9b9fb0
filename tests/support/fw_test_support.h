// Test helpers for windows, dialogs and GDI on the virtual display:
//   FwPump / FwPumpUntil   the tests' message pump (waiting.h)
//   FwCountGdiObjects      live GDI objects of this process (Wine's
//                          GetGuiResources says 0, so handles are probed)
//   FwScreenPixel          a pixel of the screen as the display shows it
//   FwDialogTemplate       an in-memory dialog template with controls
//   ScopedKeyboardCuesSetting  the user's "always show keyboard cues" for a while
#pragma once

#include "framework/win32.h"
#include "tests/support/waiting.h"

#include <functional>
#include <string>
#include <vector>

int FwCountGdiObjects();
COLORREF FwScreenPixel(int x, int y);

class FwDialogTemplate
{
public:
    // Dialog units; DS_SETFONT is added with the given face and size.
    FwDialogTemplate(DWORD dwStyle, int x, int y, int cx, int cy, const wchar_t* pszTitle,
                     const wchar_t* pszFace = L"Tahoma", WORD wPointSize = 9);
    // wClassAtom: 0x0080 button, 0x0081 edit, 0x0082 static.
    void AddControl(WORD wClassAtom, WORD wId, DWORD dwStyle, int x, int y, int cx, int cy,
                    const wchar_t* pszText = L"");
    LPCDLGTEMPLATEA Get();

private:
    void Word(WORD w) { m_words.push_back(w); }
    void Text(const wchar_t* psz);
    void AlignDword();

    std::vector<WORD> m_words;
    size_t m_nCountIndex;
};

// Sets the user's setting for keyboard cues (SPI_SETKEYBOARDCUES, this
// session only) and puts the old value back as it goes. Programs started
// meanwhile see the new value too: keep the scope short.
class ScopedKeyboardCuesSetting
{
public:
    explicit ScopedKeyboardCuesSetting(BOOL bAlways);
    ~ScopedKeyboardCuesSetting();
    ScopedKeyboardCuesSetting(const ScopedKeyboardCuesSetting&) = delete;
    ScopedKeyboardCuesSetting& operator=(const ScopedKeyboardCuesSetting&) = delete;

private:
    BOOL m_bWas = FALSE;
};
