// GDI object owners:
//   CGdiObject  move-only owner of one GDI handle (deleted with the owner)
//   CBitmap     bitmaps: LoadBitmap, CreateCompatibleBitmap, GetBitmap
//   CRgn        rectangular regions: CreateRectRgn
//
// An owner made by constructing one of these classes deletes its handle in
// DeleteObject or in its destructor. Attach hands a handle to an owner and
// Detach takes it back out; moving an owner moves the handle, so a handle is
// never deleted twice. FromHandle gives a wrapper that only borrows the
// handle: it never deletes it and lives until the framework's temporary
// wrappers are released (AfxDeleteTempMaps, when the message loop is idle).
#pragma once

#include "framework/win32.h"

class CDC;

class CGdiObject
{
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    CGdiObject(CGdiObject&& other) noexcept;
    CGdiObject& operator=(CGdiObject&& other) noexcept;

    // Takes ownership of hObject. A null handle is refused (FALSE, nothing
    // changes). An owner that already holds another handle deletes that
    // one first, so nothing leaks.
    BOOL Attach(HGDIOBJ hObject);
    // Gives the handle up without deleting it; the caller now owns it.
    HGDIOBJ Detach();
    // Deletes the owned handle. FALSE when there is none, when the wrapper
    // only borrows its handle, or when GDI refuses (for example while the
    // object is selected into a device context: the handle is then kept).
    BOOL DeleteObject();

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    // GetObjectW: a font's description comes as LOGFONTW (ProgramLogFont
    // of framework/code_page.h gives the program's form).
    int GetObject(int nCount, LPVOID lpObject) const;

    // Handles currently owned by wrappers (creations and attaches minus
    // deletions and detaches), for tests: Wine's GetGuiResources says 0.
    static long GetLiveCount();

    HGDIOBJ m_hObject = nullptr;

protected:
    // The borrowed wrapper behind FromHandle of every derived class.
    template <class T> static T* TempWrapper(HGDIOBJ hObject);
    // Attach for a handle the wrapper has just created: one that cannot be
    // taken over is deleted, so a refused attach leaks nothing.
    BOOL AttachCreated(HGDIOBJ hObject);
    friend void AfxDeleteTempMaps();
    static void DeleteTempMap();

private:
    bool m_bTemporary = false;
};

class CBitmap : public CGdiObject
{
public:
    CBitmap() = default;
    CBitmap(CBitmap&&) = default;
    CBitmap& operator=(CBitmap&&) = default;

    static CBitmap* FromHandle(HBITMAP hBitmap);

    // Loads a bitmap resource from the module that holds it
    // (AfxFindResourceHandle with RT_BITMAP).
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);

    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
};

class CRgn : public CGdiObject
{
public:
    CRgn() = default;
    CRgn(CRgn&&) = default;
    CRgn& operator=(CRgn&&) = default;

    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

// Releases every borrowed wrapper made by FromHandle (windows, device
// contexts, GDI objects, menus). The modal loop calls it when idle; code
// must not keep such a pointer across a message loop.
void AfxDeleteTempMaps();
