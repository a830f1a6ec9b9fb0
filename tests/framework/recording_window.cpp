// The recording window class (see recording_window.h).
#include "tests/framework/recording_window.h"

// One list serves the whole test program and keeps growing from test to test, so a test that reads
// it clears it first.
std::vector<SeenMessage>& RecordedMessages()
{
    static std::vector<SeenMessage> s_seen;
    return s_seen;
}

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCDESTROY is recorded but still goes on to DefWindowProcW. The WM_USER range returns
    // early, with a result that shows this procedure answered: WM_USER + 1 gives 1001.
    if ((message >= WM_USER && message < WM_USER + 0x100) || message == WM_NCDESTROY)
        RecordedMessages().push_back({hWnd, message, wParam, lParam});
    if (message >= WM_USER && message < WM_USER + 0x100)
        return RecordedResult(message);
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

// A wide procedure, as every procedure of the program is.
LPCSTR RecordingClass()
{
    static bool s_bRegistered = false;
    // Registering the same class name twice fails, so success is remembered. After a failure the
    // flag stays false and the next call tries again.
    if (!s_bRegistered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"FwRecording";
        s_bRegistered = ::RegisterClassW(&wc) != 0;
    }
    return "FwRecording";
}

HWND CreateRecordingWindow(HWND hParent, int x, int y, int cx, int cy)
{
    DWORD dwStyle = hParent ? (WS_CHILD | WS_VISIBLE) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RecordingClass();
    return ::CreateWindowExW(0, L"FwRecording", L"fw", dwStyle, x, y, cx, cy, hParent, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}
