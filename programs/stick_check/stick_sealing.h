// SealStick: StickCheck --seal, which records in 驱动和软件\seal.sha256
// what the stick holds now (launcher/stick_seal.h says what and in which
// form), so that the launcher can refuse a tool that a guest machine
// changed afterwards.
#pragma once

#include "framework/win32.h"
#include "programs/stick_check/stick_report.h"

#include <string>
#include <vector>

// The files a seal of this stick records, below the launcher's folder:
// setup.ini, Velmora.exe and StickCheck.exe when there, and for every
// button with a Path the file it opens from the stick, a shortcut's target
// on the stick, and the files of the sealed kinds in their folder trees.
// FALSE, with the reason (program text), when a button's Path is set but
// names nothing on the stick or something outside the launcher's folder.
BOOL FilesToSeal(const StickOptions& options, std::vector<std::wstring>& files, std::string& strWhy);

// Writes the seal: to a new file beside setup.ini, flushed to the medium,
// then put in place of the old seal in one replace, so that at every
// moment the old seal or the whole new one is there. TRUE with what was
// done (and that an old seal was replaced) in strMessage; FALSE with the
// reason, and that nothing was changed, when it was not done.
BOOL SealStick(const StickOptions& options, std::string& strMessage);
