// The launcher's side of the seal (launcher/stick_seal.h):
//   SealRefusal      whether a click's choice may be handed to the shell,
//                    and the sentence for the user when it may not
//   LauncherChanged  whether the launcher's own file is what was sealed
//   StartSelfCheck   LauncherChanged on a thread of its own, the answer posted
//
// Without a seal nothing changes: every click goes on as before. Files on
// the system drive (DefaultPath) belong to the machine and are not checked.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"
#include "launcher/stick_seal.h"
#include "launcher/tool_table.h"

// The caption of the launcher's boxes about the seal.
extern const char SEAL_BOX_CAPTION[];  // "警告"

// FALSE when the choice may start. TRUE, with the box's text in strText,
// when a stick file was chosen and the stick's seal says it, setup.ini or a
// file of its folder tree changed since the stick was prepared, or the seal
// cannot be read. Each file is read once; the caller shows the wait cursor.
// With pHold, the checked programs of a choice that may start stay open in
// it, unchangeable, until the caller has handed the choice to the shell.
BOOL SealRefusal(const CString& strProgramDir, const ToolChoice& choice, CString& strText,
                 SealHold* pHold = nullptr);

// TRUE, with the text to tell the user, when the stick is sealed and the
// launcher's own file (strOwnName in the launcher's folder) is not the one
// sealed. A seal without an entry for it, or none, says nothing here.
BOOL LauncherChanged(const CString& strProgramDir, const std::wstring& strOwnName, CString& strText);

// Runs LauncherChanged on a thread of its own at a low priority, so that
// nothing of the window waits for it. When the launcher was changed, posts
// nMessage to hWnd with the text as a CString made with new in lParam (the
// receiver deletes it); otherwise posts nothing.
void StartSelfCheck(HWND hWnd, UINT nMessage, const CString& strProgramDir, const std::wstring& strOwnName);
