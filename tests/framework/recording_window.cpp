// The recording window class (see recording_window.h).
#include "tests/framework/recording_window.h"

std::vector<SeenMessage>& RecordedMessages()
{
    static std::vector<SeenMessage> s_seen;
    return s_seen;
}

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message >= WM_USER && message < WM_USER + 0x100) || message == WM_NCDESTROY)
        RecordedMessages().push_back({hWnd, message, wParam, lParam});
    if (message >= WM_USER && message < WM_USER + 0x100)
        return RecordedResult(message);
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

LPCSTR RecordingClass()
{
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "FwRecording";
        s_bRegistered = ::RegisterClassA(&wc) != 0;
    }
    return "FwRecording";
}

HWND CreateRecordingWindow(HWND hParent, int x, int y, int cx, int cy)
{
    DWORD dwStyle = hParent ? (WS_CHILD | WS_VISIBLE) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    return ::CreateWindowExA(0, RecordingClass(), "fw", dwStyle, x, y, cx, cy, hParent, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
}
