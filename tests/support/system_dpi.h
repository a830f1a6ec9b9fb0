// The DPI that programs started from now on run at:
//   testbed::DpiForNewPrograms  while it lives, a program started in the
//                               prefix gets the DPI it was made with
// Wine reads HKCU\Control Panel\Desktop LogPixels when a process starts and
// hands it the value as the real DPI, as Windows XP does at any font size and
// Vista and 7 do at 120 DPI (and above it without DPI virtualisation): the
// caption and the system's fonts grow, a program's own pixels do not. The
// tests of a suite run one after another, so no other test's program starts
// meanwhile; the value is put back when the object goes.
//
// On Windows a new value takes effect only at the next sign-in, and a test
// killed before putting it back would leave the tester's screen at it: there
// nothing is written, and a test checks at the DPI the machine gives
// programs now, the one DpisToCheck gives.
//   testbed::DpiNow()            the DPI of this process's screen, which a
//                                program started now gets too where the
//                                prefix's value was not changed meanwhile
//   testbed::DpisToCheck(list)   under Wine the list, on Windows DpiNow()
#pragma once

#include "framework/win32.h"

#include <initializer_list>
#include <vector>

namespace testbed {

DWORD DpiNow();
std::vector<DWORD> DpisToCheck(std::initializer_list<DWORD> underWine);

class DpiForNewPrograms
{
public:
    explicit DpiForNewPrograms(DWORD nDpi);
    ~DpiForNewPrograms();
    DpiForNewPrograms(const DpiForNewPrograms&) = delete;
    DpiForNewPrograms& operator=(const DpiForNewPrograms&) = delete;

    // False when the value could not be written; on Windows, false unless
    // nDpi is the DPI now.
    bool Set() const { return m_bSet; }

private:
    bool m_bSet = false;
    bool m_bWritten = false;
    bool m_bHadOld = false;
    DWORD m_dwOldType = 0;
    DWORD m_dwOld = 0;
};

} // namespace testbed
