// How COM stands on a thread, for the tests of what initialises it.
//   ThreadComApartment  the calling thread's apartment, or none
//   RunOnNewThread      runs a function on a thread of its own (whose COM
//                       starts uninitialised) and waits for it
#pragma once

#include "framework/win32.h"
#include "tests/support/thread.h"

#include <objbase.h>

#include <functional>
#include <ostream>

enum class ComApartment { None, SingleThreaded, MultiThreaded };

inline std::ostream& operator<<(std::ostream& os, ComApartment apartment)
{
    const char* const names[] = { "no apartment", "apartment-threaded", "multithreaded" };
    return os << names[static_cast<int>(apartment)];
}

// Asks for the multithreaded apartment, which an apartment-threaded thread
// refuses, and undoes whatever the request set up.
inline ComApartment ThreadComApartment()
{
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (hr == RPC_E_CHANGED_MODE)
        return ComApartment::SingleThreaded;
    if (SUCCEEDED(hr))
        ::CoUninitialize();
    return hr == S_FALSE ? ComApartment::MultiThreaded : ComApartment::None;
}

inline void RunOnNewThread(const std::function<void()>& fn)
{
    TestThread(fn).Join();
}
