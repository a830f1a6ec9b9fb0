// Keyboard cues (see keyboard_cues.h).
#include "framework/keyboard_cues.h"

namespace {

// The mark, a property of the top-level window.
const WCHAR kCuesShown[] = L"Velmora.KeyboardCuesShown";

// The keys with which Windows' dialog manager shows the cues: Tab (also
// with Shift), the arrow keys, and Alt going down.
BOOL ShowsCues(const MSG& msg)
{
    if (msg.message == WM_KEYDOWN) {
        switch (msg.wParam) {
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            return TRUE;
        }
        return FALSE;
    }
    return msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU;
}

}  // namespace

void AfxNoteKeyboardUse(const MSG* pMsg)
{
    if (!pMsg || !ShowsCues(*pMsg))
        return;
    HWND hRoot = ::GetAncestor(pMsg->hwnd, GA_ROOT);
    if (!hRoot || ::GetPropW(hRoot, kCuesShown))
        return;
    if (!::SetPropW(hRoot, kCuesShown, reinterpret_cast<HANDLE>(1)))
        return;
    // The focus may stay where it is (Alt): its control shows the mark now.
    // When the key moves the focus, the control that gets it paints anyway.
    HWND hFocus = ::GetFocus();
    if (hFocus && (hFocus == hRoot || ::IsChild(hRoot, hFocus)))
        ::InvalidateRect(hFocus, nullptr, FALSE);
}

BOOL AfxKeyboardCuesShown(HWND hWnd)
{
    BOOL bAlways = FALSE;
    if (::SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &bAlways, 0) && bAlways)
        return TRUE;
    HWND hRoot = hWnd ? ::GetAncestor(hWnd, GA_ROOT) : nullptr;
    return hRoot && ::GetPropW(hRoot, kCuesShown) != nullptr;
}

void AfxForgetKeyboardCues(HWND hWnd)
{
    if (hWnd)
        ::RemovePropW(hWnd, kCuesShown);
}
