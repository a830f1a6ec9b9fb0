// CheckSeal: what the report says of the stick's seal (launcher/stick_seal.h):
// that it is sealed and when, and every sealed file that changed, went
// missing, or is new where a button would open it, each a finding. The
// files a button depends on are decided by the launcher's own function, so
// that the report names exactly what a click would refuse.
#pragma once

#include "programs/stick_check/stick_report.h"

// Sets report.strSeal and adds the findings; a stick without a seal gets
// nothing. Uses the rows already in the report (their Path values): a
// button's stick file is checked whatever this machine's DefaultPath.
void CheckSeal(const StickOptions& options, StickReport& report);
