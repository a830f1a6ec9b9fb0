// A thread of the platform's own for the tests that need a second one:
//   TestThread  runs a function on a new thread; Join() (or the destructor)
//               waits for it
// The program is built with the win32 thread model, whose C++ library has no
// std::thread; the product itself starts no threads.
#pragma once

#include "framework/win32.h"

#include <process.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

class TestThread
{
public:
    TestThread() = default;
    explicit TestThread(std::function<void()> fn) { Start(std::move(fn)); }
    ~TestThread() { Join(); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    // One function at a time: a running thread is joined before another starts.
    void Start(std::function<void()> fn)
    {
        assert(!m_hThread);
        m_fn = std::move(fn);
        // _beginthreadex, not CreateThread: the function may use the C runtime.
        m_hThread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, Run, this, 0, nullptr));
        if (!m_hThread) {
            // A test whose second thread never ran would report on nothing.
            fprintf(stderr, "TestThread: no thread could be started\n");
            abort();
        }
    }

    bool Joinable() const { return m_hThread != nullptr; }

    void Join()
    {
        if (!m_hThread)
            return;
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }

private:
    static unsigned __stdcall Run(void* p)
    {
        static_cast<TestThread*>(p)->m_fn();
        return 0;
    }

    std::function<void()> m_fn;
    HANDLE m_hThread = nullptr;
};
