// Found before GoogleTest's own (empty) file of the same name, which is its
// place for a platform's changes. The C++ library of the win32 thread model,
// which the program and its tests are built with, has no std::mutex and no
// std::condition_variable; GoogleTest's Windows port needs them only for its
// Notification (which only GoogleTest's own tests of its threads use), and
// this one waits on a Win32 event instead. Everything else of its Windows port
// (its mutexes and thread-local values) is written on Win32 already.
#ifndef VELMORA_GTEST_CUSTOM_PORT_H_
#define VELMORA_GTEST_CUSTOM_PORT_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : m_hEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { ::CloseHandle(m_hEvent); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { ::SetEvent(m_hEvent); }
    void WaitForNotification() { ::WaitForSingleObject(m_hEvent, INFINITE); }

private:
    HANDLE m_hEvent;
};

}  // namespace internal
}  // namespace testing

#endif  // VELMORA_GTEST_CUSTOM_PORT_H_
