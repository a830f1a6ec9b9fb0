// How a test waits: on the fact it waits for, never on a clock. Which to use:
//
//   FwPump()                  this thread's windows are the ones the test is
//   FwPumpUntil(done, ms)     about: dispatch their messages (every wait of
//                             such a test pumps) until done() holds. The one
//                             message pump of the tests; a filter sees each
//                             message first, as a dialog's loop offers it to
//                             PreTranslateMessage.
//   e2e::WaitFor(pred, ms)    the windows or files belong to another process:
//                             poll pred without dispatching (e2e_user.h).
//   NothingStarted(tools)     prove that a program was not started, once what
//                             could have started it has been handled (the call
//                             returned; the window showed what came after the
//                             input): no waiting for it to show up.
//   StartsOf(tool)            the same facts as a count, for "started once".
//   FwPump(ms)                only where the time itself is the point (a
//                             double-click or hover time), never for "it had
//                             time to happen".
// A timeout (the ms of the others) bounds a wait that fails; a passing test
// never waits it out.
#pragma once

#include "framework/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

// Offered each message before it is dispatched; true for a message it has
// handled, which is then not dispatched.
using FwMessageFilter = std::function<bool(MSG&)>;

// Dispatches every queued message; with dwMilliseconds, keeps doing so for
// that long. A WM_QUIT ends it and stays queued for the caller's loop.
void FwPump(DWORD dwMilliseconds = 0, const FwMessageFilter& filter = nullptr);
// Dispatches messages until done() holds or the time is up; returns done().
bool FwPumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs = 3000,
                 const FwMessageFilter& filter = nullptr);

// Every start of the program at exePath by process parent that can be known
// now: the process ids in its log (a marker-like tool's, test_files.h), and
// those of parent's running children made from that file, which may not have
// written their line yet. A program parent started is its child while it
// runs, and such a tool logs before it ends: once whatever could start it has
// been handled, a start not among these never happened.
std::set<DWORD> StartsOf(const std::string& exePath, DWORD parent = ::GetCurrentProcessId());

// Passes when parent started none of the tools at exePaths (StartsOf); the
// failure names each one that was started.
::testing::AssertionResult NothingStarted(const std::vector<std::string>& exePaths,
                                          DWORD parent = ::GetCurrentProcessId());
