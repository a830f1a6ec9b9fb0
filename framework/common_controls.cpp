// The common controls, loaded from the system folder (see common_controls.h).
#include "framework/common_controls.h"
#include "framework/system_library.h"

namespace {

using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
using TrackMouseEventFn = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);
using ImageListDrawFn = BOOL(WINAPI*)(HIMAGELIST, int, HDC, int, int, UINT);
using ImageListGetImageInfoFn = BOOL(WINAPI*)(HIMAGELIST, int, IMAGEINFO*);
using ImageListDestroyFn = BOOL(WINAPI*)(HIMAGELIST);

// Holds the entry points of COMCTL32.DLL that the wrappers below call. The first wrapper used
// makes Functions load the library and fill the table, and later calls read the same table. Each
// wrapper tests its own pointer before calling through it, so a missing function affects that
// wrapper alone. No separate setup call is needed before using them.
struct CommonControls
{
    InitCommonControlsExFn pfnInitCommonControlsEx = nullptr;
    TrackMouseEventFn pfnTrackMouseEvent = nullptr;
    ImageListDrawFn pfnImageListDraw = nullptr;
    ImageListGetImageInfoFn pfnImageListGetImageInfo = nullptr;
    ImageListDestroyFn pfnImageListDestroy = nullptr;
};

// Loaded once, at the first call, and never released.
const CommonControls& Functions()
{
    // The language runs this initialiser once, even when several threads arrive together. A failed
    // load is kept as well: the null pointers stay for the life of the process and nothing is
    // tried again.
    static const CommonControls s_functions = [] {
        CommonControls f;
        HMODULE hModule = LoadSystemLibrary(L"comctl32.dll");
        f.pfnInitCommonControlsEx = ProcAddress<InitCommonControlsExFn>(hModule, "InitCommonControlsEx");
        // COMCTL32.DLL exports this one with a leading underscore, unlike the wrapper's name.
        f.pfnTrackMouseEvent = ProcAddress<TrackMouseEventFn>(hModule, "_TrackMouseEvent");
        f.pfnImageListDraw = ProcAddress<ImageListDrawFn>(hModule, "ImageList_Draw");
        f.pfnImageListGetImageInfo = ProcAddress<ImageListGetImageInfoFn>(hModule, "ImageList_GetImageInfo");
        f.pfnImageListDestroy = ProcAddress<ImageListDestroyFn>(hModule, "ImageList_Destroy");
        return f;
    }();
    return s_functions;
}

} // namespace

namespace comctl {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* pInit)
{
    auto pfn = Functions().pfnInitCommonControlsEx;
    return pfn ? pfn(pInit) : FALSE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT pEvent)
{
    // _TrackMouseEvent hands the request to USER32's TrackMouseEvent, which
    // every Windows the program runs on has.
    auto pfn = Functions().pfnTrackMouseEvent;
    // The :: is needed, since inside this namespace the plain name would call this wrapper again
    // without end.
    return pfn ? pfn(pEvent) : ::TrackMouseEvent(pEvent);
}

BOOL ImageList_Draw(HIMAGELIST hImageList, int nImage, HDC hdcDst, int x, int y, UINT fStyle)
{
    auto pfn = Functions().pfnImageListDraw;
    return pfn ? pfn(hImageList, nImage, hdcDst, x, y, fStyle) : FALSE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST hImageList, int nImage, IMAGEINFO* pImageInfo)
{
    auto pfn = Functions().pfnImageListGetImageInfo;
    // Without the function *pImageInfo is left untouched, so its contents count only after a TRUE
    // result.
    return pfn ? pfn(hImageList, nImage, pImageInfo) : FALSE;
}

BOOL ImageList_Destroy(HIMAGELIST hImageList)
{
    auto pfn = Functions().pfnImageListDestroy;
    return pfn ? pfn(hImageList) : FALSE;
}

} // namespace comctl
