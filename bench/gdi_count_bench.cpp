// GDI objects left behind by painting: the process's live GDI handles after
// many button paints and label compositions, minus those before them.
#include "bench/fixtures.h"
#include "bench/harness.h"
#include "controls/markup_label/markup_label.h"
#include "controls/skin_button/skin_button.h"
#include "framework/c_wnd.h"
#include "res/resource.h"

#include <stdio.h>

namespace {

const char* const TYPE_NAMES[16] = {"?", "pen", "brush", "DC", "metaDC", "palette", "font", "bitmap",
                                    "region", "metafile", "memDC", "extpen", "enhmetaDC", "enhmetafile",
                                    "colorspace", "?"};

std::vector<BenchRow> RunGdiCount(const BenchOptions& options)
{
    BenchHost host;
    SkinButton button(TRUE);
    button.SubclassWindow(host.CreateChild("Button", BS_PUSHBUTTON | WS_TABSTOP, IDC_TOOL1, 0, 91, 153, 30));
    button.LoadStrip(IDB_TOOL1);
    MarkupLabel label;
    label.SubclassWindow(host.CreateChild("Static", SS_LEFT, IDC_MARKUP, 160, 0, 300, 200));
    label.SetWindowText(MixedMarkup(1024).c_str());
    PumpMessages();

    const HWND hButton = button.GetSafeHwnd();
    HDC hLabelDC = GetDC(label.GetSafeHwnd());
    const int nPaints = options.bQuick ? 1000 : 10000;
    const int nCompositions = nPaints / 10;
    // Real paints: the button's WM_PAINT, its WM_DRAWITEM to the host and the
    // reflection to DrawItem; the state changes now and then, so that every
    // kind of frame is painted (normal, focused and pressed with the focus
    // mark, disabled).
    auto setState = [&](int nState) {
        EnableWindow(hButton, nState != 3);
        SendMessageA(hButton, BM_SETSTATE, nState == 2, 0);
        SetFocus(nState == 1 || nState == 2 ? hButton : host.GetHwnd());
    };
    auto round = [&](int nRound, int nStateEvery) {
        if (nRound % nStateEvery == 0)
            setState((nRound / nStateEvery) % 4);
        RedrawWindow(hButton, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        AfxDeleteTempMaps();
        if (nRound % 10 == 9) {
            label.MarkForRender();
            label.RenderMarkup(hLabelDC);
            PumpMessages();
        }
    };

    // A keyboard user: the focused frames carry the focus mark.
    PressTabIn(hButton);

    // The first DC and font use leave cached objects behind: warm up first.
    for (int i = 0; i < 200; ++i)
        round(i, 50);
    setState(0);
    PumpMessages();
    int before[16], after[16];
    const int nBefore = CountGdiObjects(&before);
    const long nWrappersBefore = CGdiObject::GetLiveCount();
    for (int i = 0; i < nPaints; ++i)
        round(i, nPaints / 40);
    setState(0);
    PumpMessages();
    const int nAfter = CountGdiObjects(&after);
    const long nWrappersAfter = CGdiObject::GetLiveCount();

    // The paints must have reached DrawItem: the face shows frame 0 of the strip.
    RedrawWindow(hButton, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC hButtonDC = GetDC(hButton);
    const COLORREF crShown = GetPixel(hButtonDC, 8, 6);
    ReleaseDC(hButton, hButtonDC);
    HBITMAP hStrip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_TOOL1));
    HDC hStripDC = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hStripDC, hStrip);
    const bool bPainted = crShown == GetPixel(hStripDC, 8, 6);
    SelectObject(hStripDC, hOld);
    DeleteDC(hStripDC);
    DeleteObject(hStrip);

    ReleaseDC(label.GetSafeHwnd(), hLabelDC);
    label.DestroyWindow();
    button.DestroyWindow();

    BenchRow row;
    char sz[160];
    snprintf(sz, sizeof sz, "GDI objects left after %d paints, %d compositions", nPaints, nCompositions);
    row.strName = sz;
    snprintf(sz, sizeof sz, "%d live before", nBefore);
    row.strSize = sz;
    std::string strLeft;
    snprintf(sz, sizeof sz, "%+d", nAfter - nBefore);
    strLeft = sz;
    for (int t = 1; t < 16; ++t) {
        if (after[t] != before[t]) {
            snprintf(sz, sizeof sz, " %s %+d", TYPE_NAMES[t], after[t] - before[t]);
            strLeft += sz;
        }
    }
    if (nWrappersAfter != nWrappersBefore) {
        snprintf(sz, sizeof sz, " (owners %+ld)", nWrappersAfter - nWrappersBefore);
        strLeft += sz;
    }
    row.strMeasured = strLeft;
    row.strBaseline = "-";
    row.strRatio = "-";
    row.strTarget = "0";
    if (!bPainted)
        row.strMeasured += " (the paints never reached DrawItem)";
    row.verdict = bPainted && nAfter == nBefore && nWrappersAfter == nWrappersBefore ? VERDICT_MET : VERDICT_MISSED;
    return {row};
}

const BenchGroupRegistrar registrar(50, "gdi", RunGdiCount);

}  // namespace
