// Keyboard cues: whether a window shows where the keyboard focus is.
//   AfxNoteKeyboardUse     a key that shows the cues (Tab, Shift+Tab, an arrow
//                          key, Alt) marks the window it was typed in
//   AfxKeyboardCuesShown   whether a window shows them: once such a key was
//                          typed in it, or always when the user's setting says so
//   AfxForgetKeyboardCues  the mark taken off a window that goes away
//
// A mouse user sees no focus mark; a keyboard user needs one. Windows keeps
// this as the UI state of a top-level window (WM_CHANGEUISTATE,
// WM_QUERYUISTATE) and tells an owner-drawn control through ODS_NOFOCUSRECT.
// Wine 8 keeps neither (the state stays 0, the flag never appears), so the
// framework keeps the state itself, on the top-level window, and CDialog's
// modal loop notes the keys where the dialog manager sees them. A control
// that draws its own focus mark asks AfxKeyboardCuesShown and honours
// ODS_NOFOCUSRECT as well.
#pragma once

#include "framework/win32.h"

// Looks at a queued message before the dialog manager does: a key that
// shows the cues marks the top-level window of its target, and the control
// with the focus there repaints to show its mark. Other messages, and keys
// typed once the window is marked, change nothing.
void AfxNoteKeyboardUse(const MSG* pMsg);

// TRUE when the user's setting shows keyboard cues always
// (SPI_GETKEYBOARDCUES), or when the top-level window of hWnd was marked.
BOOL AfxKeyboardCuesShown(HWND hWnd);

// Takes the mark off the top-level window hWnd, before it is destroyed.
void AfxForgetKeyboardCues(HWND hWnd);
