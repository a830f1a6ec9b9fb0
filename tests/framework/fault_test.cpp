// What a fault caught in a window procedure, the modal loop or the entry
// does, seen from outside as a user sees it: a box says the program cannot
// go on, and once it is answered the process ends with the fault's exit
// code; it never goes on in the state the failed handler left. The program
// that fails is a child (tests/programs/fault_child), since the ending is
// the point.
#include "framework/c_win_app.h"
#include "tests/support/e2e_user.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kFault[] = "程序内部出错，不能继续运行，即将退出。请重新启动它。";
const char kOutOfMemory[] = "内存不足，程序不能继续运行，即将退出。请关闭其他程序后重新启动它。";
const DWORD kWentOn = 10;  // the child's exit code when it went on after the fault

struct FaultCase
{
    const char* mode;   // where the child fails (fault_child.cpp)
    const char* text;   // what its box says; null: it ends before anyone answers
};

class Child
{
public:
    explicit Child(const char* pszMode)
    {
        std::string cmd = "\"" + e2e::NativePath(FAULT_CHILD_EXE) + "\" " + pszMode;
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        m_bStarted = ::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                      &m_pi) != FALSE;
    }
    ~Child()
    {
        if (!m_bStarted)
            return;
        if (::WaitForSingleObject(m_pi.hProcess, 0) != WAIT_OBJECT_0) {
            ::TerminateProcess(m_pi.hProcess, 1);
            ::WaitForSingleObject(m_pi.hProcess, 5000);
        }
        ::CloseHandle(m_pi.hThread);
        ::CloseHandle(m_pi.hProcess);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_bStarted; }
    DWORD Pid() const { return m_pi.dwProcessId; }
    bool Running() const { return ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code once it has ended within timeoutMs, or STILL_ACTIVE.
    DWORD ExitCode(DWORD timeoutMs) const
    {
        DWORD dwCode = STILL_ACTIVE;
        if (::WaitForSingleObject(m_pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(m_pi.hProcess, &dwCode);
        return dwCode;
    }

private:
    PROCESS_INFORMATION m_pi = {};
    bool m_bStarted = false;
};

}  // namespace

TEST(CaughtFault, SaysSoInABoxAndEndsTheProgramInsteadOfGoingOn)
{
    const FaultCase cases[] = {
        {"handler", kFault},
        {"memory", kOutOfMemory},
        {"modal", kFault},
        {"entry", kFault},
        // The fault comes again while the box is open: no second box, the
        // program ends at once.
        {"repeated", nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.mode);
        Child child(c.mode);
        ASSERT_TRUE(child.Started());
        if (c.text) {
            e2e::DialogSeen box = e2e::WaitForDialog(child.Pid(), "错误", 10000);
            ASSERT_NE(nullptr, box.hWnd) << "no box; exit code " << child.ExitCode(0);
            EXPECT_EQ(c.text, box.text);
            EXPECT_EQ(std::vector<int>{IDOK}, box.visibleButtons);
            EXPECT_TRUE(child.Running()) << "it waits for the user to read the box";
            ASSERT_TRUE(e2e::AnswerDialog(box, IDOK));
        }
        const DWORD dwCode = child.ExitCode(10000);
        EXPECT_NE(kWentOn, dwCode) << "the program went on after the fault";
        EXPECT_EQ(AFX_FAULT_EXIT_CODE, dwCode);
    }
}
