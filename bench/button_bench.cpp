// The image button's repaint: SkinButton::DrawItem against the platform calls
// that one paint makes, issued directly.
#include "bench/fixtures.h"
#include "bench/harness.h"
#include "controls/skin_button/skin_button.h"
#include "framework/c_wnd.h"
#include "gfx/region_builder.h"
#include "res/resource.h"


namespace {

// One paint of a launcher button (frame 0, no caption text, no icon, margins 0)
// written out as the Win32 calls DrawItem makes; the region's rectangle list
// is made beforehand, so only its ExtCreateRegion is paid here.
class DirectPaint
{
public:
    DirectPaint(HWND hButton, HBITMAP hStrip, const RegionData& rects)
        : m_hButton(hButton), m_hStrip(hStrip), m_rects(rects), m_bits(153 * 30 * 4 + 4),
          m_crText(GetSysColor(COLOR_BTNTEXT))
    {
    }

    void Paint(HDC hDC)
    {
        const int nSaved = SaveDC(hDC);
        RECT rcClient;
        GetClientRect(m_hButton, &rcClient);

        // The face, composed off-screen.
        HDC hScreen = GetDC(nullptr);
        RECT rc;
        GetClientRect(m_hButton, &rc);
        HDC hMem = CreateCompatibleDC(hScreen);
        HBITMAP hFace = CreateCompatibleBitmap(hScreen, rc.right - rc.left, rc.bottom - rc.top);
        HGDIOBJ hOldFace = SelectObject(hMem, hFace);
        const RECT edges[4] = {{0, 0, 152, 1}, {0, 0, 1, 29}, {152, 0, 153, 30}, {0, 29, 153, 30}};
        for (const RECT& edge : edges) {
            const COLORREF crOld = SetBkColor(hMem, RGB(0, 0, 255));
            ExtTextOutW(hMem, 0, 0, ETO_OPAQUE, &edge, nullptr, 0, nullptr);
            SetBkColor(hMem, crOld);
        }
        BITMAP bm;
        GetObjectW(m_hStrip, sizeof bm, &bm);
        HDC hStripDC = CreateCompatibleDC(hMem);
        HGDIOBJ hOldStrip = SelectObject(hStripDC, m_hStrip);
        SetStretchBltMode(hMem, COLORONCOLOR);
        StretchBlt(hMem, 0, 0, 153, 30, hStripDC, 0, 0, bm.bmWidth / 5, bm.bmHeight, SRCCOPY);
        SelectObject(hStripDC, hOldStrip);
        DeleteDC(hStripDC);
        // The caption (empty in the launcher).
        GetWindowTextLengthW(m_hButton);
        RECT rcText;
        GetClientRect(m_hButton, &rcText);
        rcText.left += 2;
        rcText.top += 2;
        rcText.right -= 2;
        rcText.bottom -= 2;
        HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(GetParent(m_hButton), WM_GETFONT, 0, 0));
        HGDIOBJ hOldFont = SelectObject(hMem, hFont);
        SetTextColor(hMem, m_crText);
        SetBkMode(hMem, TRANSPARENT);
        DrawTextW(hMem, L"", 0, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS);
        SelectObject(hMem, hOldFont);
        SelectObject(hMem, hOldFace);
        DeleteDC(hMem);
        ReleaseDC(nullptr, hScreen);

        // The region from the face.
        FetchLikeCreateRegion(hFace, m_bits.data());
        SetWindowRgn(m_hButton, ExtCreateRegion(nullptr, m_rects.GetSize(), m_rects.GetData()), TRUE);

        // The face onto the button, clipped to the region.
        HRGN hClip = CreateRectRgn(0, 0, 0, 0);
        if (GetWindowRgn(m_hButton, hClip) != ERROR)
            SelectClipRgn(hDC, hClip);
        HDC hCopy = CreateCompatibleDC(hDC);
        HGDIOBJ hOldCopy = SelectObject(hCopy, hFace);
        BitBlt(hDC, rcClient.left, rcClient.top, rcClient.right - rcClient.left, rcClient.bottom - rcClient.top,
               hCopy, 0, 0, SRCCOPY);
        SelectObject(hCopy, hOldCopy);
        DeleteDC(hCopy);
        SelectClipRgn(hDC, nullptr);
        DeleteObject(hClip);
        RestoreDC(hDC, nSaved);
        DeleteObject(hFace);
    }

private:
    HWND m_hButton;
    HBITMAP m_hStrip;
    const RegionData& m_rects;
    std::vector<BYTE> m_bits;
    COLORREF m_crText;
};

std::vector<BenchRow> RunButton(const BenchOptions& options)
{
    BenchHost host;
    SkinButton button(TRUE);
    button.SubclassWindow(host.CreateChild("Button", BS_PUSHBUTTON | WS_TABSTOP, IDC_TOOL1, 0, 91, 153, 30));
    button.LoadStrip(IDB_TOOL1);
    const HWND hButton = button.GetSafeHwnd();
    PumpMessages();

    HBITMAP hStrip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_TOOL1));
    // The face of frame 0 has no magenta: the whole rectangle, one rectangle per row.
    RegionData rects;
    rects.Reset(30);
    for (int y = 0; y < 30; ++y)
        rects.Append(0, y, 153, y + 1);
    DirectPaint direct(hButton, hStrip, rects);

    HDC hDC = GetDC(hButton);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = IDC_TOOL1;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = hButton;
    dis.hDC = hDC;
    dis.rcItem = RECT{0, 0, 153, 30};

    const PairTiming t = TimePair(
        [&] {
            button.DrawItem(&dis);
            AfxDeleteTempMaps();  // what the message loop does when idle after a paint
        },
        [&] { direct.Paint(hDC); }, PlanFor(options, 21, 20000));

    // What the focus mark adds for a keyboard user: the focused paint after
    // Tab against the unfocused one, for information.
    PressTabIn(hButton);
    DRAWITEMSTRUCT disFocused = dis;
    disFocused.itemState = ODS_FOCUS;
    const PairTiming tMark = TimePair(
        [&] {
            button.DrawItem(&disFocused);
            AfxDeleteTempMaps();
        },
        [&] {
            button.DrawItem(&dis);
            AfxDeleteTempMaps();
        },
        PlanFor(options, 11, 20000));

    ReleaseDC(hButton, hDC);
    DeleteObject(hStrip);
    button.DestroyWindow();
    return {RatioRow("SkinButton repaint (DrawItem)", "153x30, frame 0", t.dMeasuredUs, t.dBaselineUs, 1.2),
            CompareRow("SkinButton repaint with the focus mark (/ without)", "153x30, frame 3",
                       tMark.dMeasuredUs, tMark.dBaselineUs)};
}

const BenchGroupRegistrar registrar(20, "button", RunButton);

}  // namespace
