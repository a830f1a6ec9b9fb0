// Test helpers for windows, dialogs and GDI (see fw_test_support.h).
#include "tests/support/fw_test_support.h"

int FwCountGdiObjects()
{
    int n = 0;
    // h is wider than 16 bits so that it can pass 0xFFFF and end the loop; a WORD would wrap to 0.
    for (UINT_PTR h = 1; h <= 0xFFFF; ++h)
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(h)) != 0)
            ++n;
    return n;
}

COLORREF FwScreenPixel(int x, int y)
{
    HDC hScreen = ::GetDC(nullptr);
    // CLR_INVALID for a point outside the screen. A COLORREF is 0x00BBGGRR, the reverse of
    // e2e::Image.
    COLORREF cr = ::GetPixel(hScreen, x, y);
    ::ReleaseDC(nullptr, hScreen);
    return cr;
}

FwDialogTemplate::FwDialogTemplate(DWORD dwStyle, int x, int y, int cx, int cy,
                                   const wchar_t* pszTitle, const wchar_t* pszFace,
                                   WORD wPointSize)
{
    // The size and face are written in any case, and the dialog manager reads them only with this
    // style.
    dwStyle |= DS_SETFONT;
    Word(LOWORD(dwStyle));
    Word(HIWORD(dwStyle));
    Word(0);  // extended style
    Word(0);
    // An index, because a pointer would dangle once m_words grows.
    m_nCountIndex = m_words.size();
    Word(0);  // control count, raised by AddControl
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // no menu
    Word(0);  // standard dialog class
    Text(pszTitle);
    Word(wPointSize);
    Text(pszFace);
}

void FwDialogTemplate::AddControl(WORD wClassAtom, WORD wId, DWORD dwStyle, int x, int y, int cx,
                                  int cy, const wchar_t* pszText)
{
    // Each control's entry must start on a DWORD boundary: after 31 words, one zero word is added.
    AlignDword();
    dwStyle |= WS_CHILD;
    Word(LOWORD(dwStyle));
    Word(HIWORD(dwStyle));
    Word(0);
    Word(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(wId);
    // Marks the next word as a class atom instead of the start of a class name.
    Word(0xFFFF);
    Word(wClassAtom);
    Text(pszText);
    Word(0);  // no creation data
    ++m_words[m_nCountIndex];
}

LPCDLGTEMPLATEA FwDialogTemplate::Get()
{
    // Points into m_words, so it holds only until the next AddControl.
    return reinterpret_cast<LPCDLGTEMPLATEA>(m_words.data());
}

void FwDialogTemplate::Text(const wchar_t* psz)
{
    // A null string is written like an empty one, as just the terminator.
    for (; psz && *psz; ++psz)
        Word(static_cast<WORD>(*psz));
    Word(0);
}

void FwDialogTemplate::AlignDword()
{
    if (m_words.size() % 2)
        Word(0);
}

ScopedKeyboardCuesSetting::ScopedKeyboardCuesSetting(BOOL bAlways)
{
    ::SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &m_bWas, 0);
    ::SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(bAlways)), 0);
}

ScopedKeyboardCuesSetting::~ScopedKeyboardCuesSetting()
{
    ::SystemParametersInfoW(SPI_SETKEYBOARDCUES, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(m_bWas)), 0);
}
