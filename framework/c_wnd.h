// CWnd: the window object and its message dispatch.
//   CWnd              one object per window handle (a permanent map from handle
//                     to object); FromHandle gives borrowed wrappers for
//                     handles that have no object
//   CMessageMap       a class's ordered table of message entries, chained to
//                     its base class's table
//
// A window reaches its object through SubclassWindow (a control made by a
// dialog template) or CreateEx. Its messages then go, in this order, to:
//   1. reflection: WM_DRAWITEM to the child named by DRAWITEMSTRUCT::hwndItem
//      (its DrawItem), a WM_COMMAND notification to the child that sent it
//      (its ON_CONTROL_REFLECT entries); a child that handles it ends it;
//   2. the message maps, most derived class first, entries in table order;
//      the first matching entry that reports "handled" ends the search;
//   3. Default(): the window's original procedure with the same message.
// A menu or accelerator command that no map took, and F1 (WM_HELP) reaching
// a top-level window, go to the application's command map (ID_HELP).
// No exception leaves the window procedure: one caught there ends the
// program (AfxEndOnFault, c_win_app.h).
//
// The procedures are wide ones (the class, the subclassing and the calls to
// the procedure before ours), so a text message carries UTF-16 whatever the
// machine's code page; the texts this class takes and gives are program text
// (code page 936), converted at the call (framework/code_page.h).
//
// Declaring and defining a message map (put DECLARE_MESSAGE_MAP() last in
// the class; it leaves the access at protected):
//
//   class SkinButton : public CButton
//   {
//       ...
//   protected:
//       void OnMouseMove(UINT nFlags, CPoint point);
//       BOOL OnEraseBkgnd(CDC* pDC);
//       BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
//       LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
//       void OnSize(UINT nType, int cx, int cy);
//       void OnClicked();                       // reflected STN_CLICKED etc.
//       DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(SkinButton, CButton)
//       ON_WM_MOUSEMOVE()
//       ON_WM_ERASEBKGND()
//       ON_WM_SETCURSOR()
//       ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
//       ON_WM_SIZE()
//   END_MESSAGE_MAP()
//
// Other entries:
//   ON_WM_PAINT()            void OnPaint()
//   ON_WM_SYSCOMMAND()       void OnSysCommand(UINT nID, LPARAM lParam)
//   ON_WM_QUERYDRAGICON()    HCURSOR OnQueryDragIcon()
//   ON_WM_DESTROY()          void OnDestroy()
//   ON_MESSAGE(msg, fn)      LRESULT fn(WPARAM, LPARAM)
//   ON_BN_CLICKED(id, fn)    void fn(): BN_CLICKED of control id, in the parent
//   ON_COMMAND(id, fn)       void fn(): a menu/accelerator command (code 0)
//   ON_CONTROL(code, id, fn) void fn(): notification code of control id
//   ON_CONTROL_RANGE(code, idFirst, idLast, fn)  void fn(UINT nID)
//   ON_CONTROL_REFLECT(code, fn)  void fn(): this control's own notification,
//                            reflected back from its parent (STN_CLICKED, ...)
//   ON_WND_MSG(msg, lambda)  generic: the lambda must be captureless with
//       the signature  bool (CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
//       and return true when it handled the message (lResult is then the
//       message result) or false to let later entries, base maps and
//       Default() have it. Inside it, ThisClass names the map's class:
//         ON_WND_MSG(WM_TIMER, [](CWnd* pWnd, WPARAM w, LPARAM, LRESULT& r) {
//             static_cast<ThisClass*>(pWnd)->OnTimerTick(w); r = 0; return true; })
// The named entries call the handler with its real signature and report the
// message handled; a handler that wants the system's processing as well calls
// Default() itself.
#pragma once

#include "framework/win32.h"
#include "framework/c_point.h"
#include "framework/c_rect.h"
#include "framework/c_string.h"
#include "framework/c_gdi_object.h"
#include "framework/c_dc.h"

class CWnd;
class CMenu;

// One entry: handler for nMessage (and, for WM_COMMAND entries, for the
// notification code nCode of control ids nIdFirst..nIdLast).
typedef bool (*MessageHandler)(CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult);

struct CMessageMapEntry
{
    UINT nMessage;
    UINT nCode;
    UINT nIdFirst;
    UINT nIdLast;
    MessageHandler pfnHandler;  // null ends the table
};

struct CMessageMap
{
    const CMessageMap* (*pfnGetBaseMap)();  // null for CWnd's own map
    const CMessageMapEntry* pEntries;
};

// Marks an entry as a notification reflected back to the control that sent
// it (never a real message number: those stop at 0xFFFF).
const UINT WM_REFLECT_FLAG = 0x10000u;

class CWnd
{
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The object of hWnd: the permanent one if there is one, otherwise a
    // borrowed wrapper (no procedure of ours, released when the modal loop
    // is idle). Null for a null handle.
    static CWnd* FromHandle(HWND hWnd);
    // Only the permanent object, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Binds an existing window to this object: the object enters the map,
    // PreSubclassWindow runs, then our procedure replaces the window's (the
    // previous one is kept for Default). FALSE if this object already has a
    // window, hWnd is not a window or already has an object.
    BOOL SubclassWindow(HWND hWnd);
    // Puts the previous procedure back and leaves the window alone. Refused
    // (null, the object stays bound) when another procedure has been
    // installed over ours, since that one still calls ours.
    HWND UnsubclassWindow();

    // Creates a window and binds it to this object; the object destroys the
    // window in its destructor. A null class name takes the framework's
    // plain window class (arrow cursor, button-face background).
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                  LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    DWORD GetStyle() const;
    // Removes then adds style bits; with nFlags, also SetWindowPos(nFlags)
    // so that frame changes take effect. TRUE when the style changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    void GetClientRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Centres a child in its parent's client area, a top-level window over
    // its owner (or pAlternateOwner) when that is visible and not minimised,
    // otherwise on the work area of its monitor; kept inside the work area.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void ClientToScreen(LPRECT lpRect) const;

    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    BOOL ShowWindow(int nCmdShow);
    BOOL IsIconic() const;
    BOOL IsWindowEnabled() const;

    void GetWindowText(CString& rString) const;
    BOOL SetWindowText(LPCSTR lpszString);

    HICON SetIcon(HICON hIcon, BOOL bBigIcon);

    // The wide forms: a text in lParam is UTF-16.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // The window menu, borrowed (bRevert FALSE: as it is, for changing it).
    CMenu* GetSystemMenu(BOOL bRevert) const;

    // The system owns hRgn after a successful call.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    // Copies the window region into hRgn; gives the region type or ERROR.
    int GetWindowRgn(HRGN hRgn) const;

    // Offered each queued message meant for this window or a child of it
    // before it is translated and dispatched; TRUE eats the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Help requests; by default there is no help to show.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // The original procedure of the window with the message being handled.
    LRESULT Default();

    HWND m_hWnd = nullptr;

    // The procedure of every window bound to an object.
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE while a message is being handled by some window object: borrowed
    // wrappers may then be in use further up the stack.
    static BOOL IsDispatching();

protected:
    // Called by SubclassWindow after the object is bound and before our
    // procedure is installed: style changes go here.
    virtual void PreSubclassWindow();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Reflection and the message maps; TRUE when something handled it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // WM_COMMAND after reflection found no taker: the map's command entries.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification this window sent to its parent, reflected back. The
    // default looks for ON_CONTROL_REFLECT entries of WM_COMMAND codes.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The original procedure (or DefWindowProc when there is none).
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, once the object is unbound from the window.
    virtual void PostNcDestroy();

    // Default handlers for the map entries: the original procedure.
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    void OnDestroy() { Default(); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

    // The message map: static table per class, chained to the base.
    static const CMessageMap* GetThisMessageMap();
    virtual const CMessageMap* GetMessageMap() const;

    // Dispatch through the maps only (no reflection, no Default).
    BOOL FindAndCall(UINT message, UINT nCode, UINT nId, WPARAM wParam, LPARAM lParam,
                     LRESULT* pResult);

    friend void AfxDeleteTempMaps();
    static void DeleteTempMap();

private:
    void Bind(HWND hWnd);     // enter the permanent map
    void Unbind();            // leave it; the window keeps its procedure
    void OnFinalNcDestroy();  // after WM_NCDESTROY was handled

    WNDPROC m_pfnSuper = nullptr;  // the window's procedure before ours
    MSG m_msgCur = {};
    bool m_bTemporary = false;  // a borrowed FromHandle wrapper
    bool m_bCreated = false;    // made by CreateEx: destroyed with the object
};

// ---- message map macros ------------------------------------------------

#define DECLARE_MESSAGE_MAP()                                                  \
protected:                                                                     \
    static const CMessageMap* GetThisMessageMap();                             \
    const CMessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                 \
    const CMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const CMessageMap* theClass::GetThisMessageMap()                           \
    {                                                                          \
        using ThisClass [[maybe_unused]] = theClass;                           \
        typedef baseClass TheBaseClass;                                        \
        static const CMessageMapEntry s_entries[] = {

#define END_MESSAGE_MAP()                                                      \
            { 0, 0, 0, 0, nullptr }                                            \
        };                                                                     \
        static const CMessageMap s_map = { &TheBaseClass::GetThisMessageMap, s_entries }; \
        return &s_map;                                                         \
    }

#define ON_WND_MSG(message, ...) { (message), 0, 0, 0, __VA_ARGS__ },

#define ON_MESSAGE(message, memberFxn)                                         \
    ON_WND_MSG(message, [](CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult) { \
        lResult = static_cast<ThisClass*>(pWnd)->memberFxn(wParam, lParam);    \
        return true; })

#define ON_WM_PAINT()                                                          \
    ON_WND_MSG(WM_PAINT, [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& lResult) {    \
        static_cast<ThisClass*>(pWnd)->OnPaint(); lResult = 0; return true; })

#define ON_WM_ERASEBKGND()                                                     \
    ON_WND_MSG(WM_ERASEBKGND, [](CWnd* pWnd, WPARAM wParam, LPARAM, LRESULT& lResult) { \
        lResult = static_cast<ThisClass*>(pWnd)->OnEraseBkgnd(                 \
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)));                   \
        return true; })

#define ON_WM_SETCURSOR()                                                      \
    ON_WND_MSG(WM_SETCURSOR, [](CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult) { \
        lResult = static_cast<ThisClass*>(pWnd)->OnSetCursor(                  \
            CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),                  \
            LOWORD(lParam), HIWORD(lParam));                                   \
        return true; })

#define ON_WM_MOUSEMOVE()                                                      \
    ON_WND_MSG(WM_MOUSEMOVE, [](CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult) { \
        static_cast<ThisClass*>(pWnd)->OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam)); \
        lResult = 0; return true; })

#define ON_WM_SIZE()                                                           \
    ON_WND_MSG(WM_SIZE, [](CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult) { \
        static_cast<ThisClass*>(pWnd)->OnSize(static_cast<UINT>(wParam),       \
            static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam))); \
        lResult = 0; return true; })

#define ON_WM_SYSCOMMAND()                                                     \
    ON_WND_MSG(WM_SYSCOMMAND, [](CWnd* pWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult) { \
        static_cast<ThisClass*>(pWnd)->OnSysCommand(static_cast<UINT>(wParam), lParam); \
        lResult = 0; return true; })

#define ON_WM_QUERYDRAGICON()                                                  \
    ON_WND_MSG(WM_QUERYDRAGICON, [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& lResult) { \
        lResult = reinterpret_cast<LRESULT>(static_cast<ThisClass*>(pWnd)->OnQueryDragIcon()); \
        return true; })

#define ON_WM_DESTROY()                                                        \
    ON_WND_MSG(WM_DESTROY, [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& lResult) {  \
        static_cast<ThisClass*>(pWnd)->OnDestroy(); lResult = 0; return true; })

#define ON_CONTROL(code, id, memberFxn)                                        \
    { WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), \
      [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& lResult) {                       \
          static_cast<ThisClass*>(pWnd)->memberFxn(); lResult = 0; return true; } },

#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn)                     \
    { WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(idFirst), static_cast<UINT>(idLast), \
      [](CWnd* pWnd, WPARAM wParam, LPARAM, LRESULT& lResult) {                \
          static_cast<ThisClass*>(pWnd)->memberFxn(LOWORD(wParam)); lResult = 0; return true; } },

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)

#define ON_CONTROL_REFLECT(code, memberFxn)                                    \
    { WM_COMMAND | WM_REFLECT_FLAG, static_cast<UINT>(code), 0, 0,             \
      [](CWnd* pWnd, WPARAM, LPARAM, LRESULT& lResult) {                       \
          static_cast<ThisClass*>(pWnd)->memberFxn(); lResult = 0; return true; } },
