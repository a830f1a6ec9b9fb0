// The common controls (COMCTL32.DLL), loaded at run time from the system
// folder:
//   comctl::InitCommonControlsEx     registers the window classes of the controls
//   comctl::TrackMouseEvent          _TrackMouseEvent, for the mouse-leave message
//   comctl::ImageList_Draw, ImageList_GetImageInfo, ImageList_Destroy
//
// The common controls live side by side in several versions and are a
// KnownDLL on no Windows, so a program that imported them would have Windows
// look for COMCTL32.DLL in the program's own folder first: on the stick,
// where any machine can put a file of that name. So the programs do not
// import them; the first of these calls loads the system folder's copy by
// its full path (LoadSystemLibrary), which stays loaded for the life of the
// process, since the windows and image lists it makes live in it. Once it is
// loaded, a later load of COMCTL32.DLL by name in the process gets this copy
// too (unless a manifest asks for another version, which Windows then takes
// from its own store of side-by-side assemblies).
//
// Without it (the file missing or refused), each call fails as the one of
// COMCTL32.DLL reports a failure, except TrackMouseEvent, which then asks
// USER32 directly: the buttons keep their hover frame, only the tooltips are
// missing.
#pragma once

#include "framework/win32.h"

namespace comctl {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* pInit);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT pEvent);
BOOL ImageList_Draw(HIMAGELIST hImageList, int nImage, HDC hdcDst, int x, int y, UINT fStyle);
BOOL ImageList_GetImageInfo(HIMAGELIST hImageList, int nImage, IMAGEINFO* pImageInfo);
BOOL ImageList_Destroy(HIMAGELIST hImageList);

} // namespace comctl
