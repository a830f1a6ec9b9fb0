// COM for the shell (see shell_com.h).
#include "framework/shell_com.h"

#include <objbase.h>

namespace {

// Per thread, since COM is: whether this thread asked already, and whether
// that initialisation is ours to balance.
thread_local bool t_bTried = false;
thread_local bool t_bInitialised = false;

}  // namespace

void AfxInitShellCom()
{
    if (t_bTried)
        return;
    t_bTried = true;
    // S_FALSE (COM was already up in this apartment) counts too and must be
    // balanced; RPC_E_CHANGED_MODE (another model) must not.
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    t_bInitialised = SUCCEEDED(hr);
}

void AfxTermShellCom()
{
    if (t_bInitialised)
        ::CoUninitialize();
    t_bInitialised = false;
    t_bTried = false;
}
