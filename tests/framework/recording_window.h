// A window class whose procedure records what reaches it: it stands for a
// window's original procedure, so tests can see what Default() passed on.
#pragma once

#include "framework/framework.h"

#include <vector>

struct SeenMessage
{
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every WM_USER-range message and WM_NCDESTROY that reached the recording
// procedure, in order.
std::vector<SeenMessage>& RecordedMessages();
// The recording procedure's result for WM_USER + n: 1000 + n.
inline LRESULT RecordedResult(UINT message) { return 1000 + (message - WM_USER); }

LPCSTR RecordingClass();
// A visible top-level (or, with a parent, child) window of the recording class.
HWND CreateRecordingWindow(HWND hParent = nullptr, int x = 40, int y = 40, int cx = 200,
                           int cy = 150);
LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
