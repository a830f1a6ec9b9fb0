// The markup label's composition: its growth with the size of the markup, and
// plain text against DrawText of the same text in the same rectangle.
#include "bench/fixtures.h"
#include "bench/harness.h"
#include "controls/markup_label/markup_label.h"
#include "framework/c_wnd.h"
#include "framework/code_page.h"

#include <memory>
#include <stdio.h>

namespace {

// The size of the launcher's label control (154 x 127 dialog units) is about
// this in pixels; most of a large text lies below it and is only walked.
const int LABEL_WIDTH = 300;
const int LABEL_HEIGHT = 200;

// A label on the host with its own text; each Compose lays the text out anew.
class ComposedLabel
{
public:
    ComposedLabel(BenchHost& host, int nIndex, const std::string& strText)
    {
        const int x = 160 + (nIndex % 2) * (LABEL_WIDTH + 10);
        const int y = (nIndex / 2) * (LABEL_HEIGHT + 5);
        m_label.SubclassWindow(host.CreateChild("Static", SS_LEFT, 2000 + nIndex, x, y, LABEL_WIDTH, LABEL_HEIGHT));
        m_label.SetWindowText(strText.c_str());
        m_hDC = GetDC(m_label.GetSafeHwnd());
    }
    ~ComposedLabel()
    {
        ReleaseDC(m_label.GetSafeHwnd(), m_hDC);
        m_label.DestroyWindow();
    }

    void Compose()
    {
        m_label.MarkForRender();
        m_label.RenderMarkup(m_hDC);
    }
    int GetLinkCount() const { return m_label.GetLinkCount(); }

private:
    MarkupLabel m_label;
    HDC m_hDC = nullptr;
};

std::string KiloBytes(size_t nBytes)
{
    char sz[64];
    if (nBytes >= 1000 * 1024)
        snprintf(sz, sizeof sz, "%.1f MB", nBytes / (1024.0 * 1024.0));
    else
        snprintf(sz, sizeof sz, "%.1f KB", nBytes / 1024.0);
    return sz;
}

std::vector<BenchRow> RunMarkup(const BenchOptions& options)
{
    BenchHost host;
    std::vector<BenchRow> rows;

    // Growth: the four sizes composed in turn.
    const size_t sizes[4] = {1024, 10 * 1024, 100 * 1024, 1024 * 1024};
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<ComposedLabel>> labels;
    std::vector<std::function<void()>> ops;
    for (int i = 0; i < 4; ++i) {
        texts.push_back(MixedMarkup(sizes[i]));
        labels.emplace_back(new ComposedLabel(host, i, texts[i]));
        ComposedLabel* pLabel = labels.back().get();
        ops.push_back([pLabel] { pLabel->Compose(); });
    }
    PumpMessages();
    TimingPlan plan = PlanFor(options, 7, 100000);
    plan.dWarmUpUs = 0;  // every composition starts from scratch; one warm-up call is enough
    const std::vector<double> t = TimeInterleaved(ops, plan);
    for (int i = 0; i < 4; ++i) {
        char szSize[96];
        const int nLinks = labels[i]->GetLinkCount();
        snprintf(szSize, sizeof szSize, "%s mixed markup, %d link%s", KiloBytes(texts[i].size()).c_str(), nLinks,
                 nLinks == 1 ? "" : "s");
        const std::string strName = "MarkupLabel composition";
        if (i < 2)
            rows.push_back(InfoRow(strName, szSize, t[i]));
        else
            rows.push_back(RatioRow(strName + (i == 2 ? " (/ 10 KB)" : " (/ 100 KB)"), szSize, t[i], t[i - 1], 11));
    }
    labels.clear();

    // Plain text that fills the label, against DrawText of it in the same rectangle.
    const RECT rc = {0, 0, LABEL_WIDTH, LABEL_HEIGHT};
    const std::string strPlain = PlainWords(DialogFont(), rc);
    ComposedLabel plain(host, 0, strPlain);
    HDC hScreen = GetDC(nullptr);
    HDC hMem = CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, LABEL_WIDTH, LABEL_HEIGHT);
    HGDIOBJ hOldBitmap = SelectObject(hMem, hBitmap);
    HGDIOBJ hOldFont = SelectObject(hMem, DialogFont());
    ReleaseDC(nullptr, hScreen);
    PumpMessages();
    const PairTiming p = TimePair([&] { plain.Compose(); },
                                  [&] {
                                      // As the program reaches the system: converted
                                      // from 936, drawn by the wide call.
                                      RECT rcText = rc;
                                      CWideText text(strPlain.c_str());
                                      DrawTextW(hMem, text, text.GetLength(), &rcText, DT_WORDBREAK);
                                  },
                                  PlanFor(options, 15, 20000));
    SelectObject(hMem, hOldFont);
    SelectObject(hMem, hOldBitmap);
    DeleteObject(hBitmap);
    DeleteDC(hMem);
    char szSize[96];
    snprintf(szSize, sizeof szSize, "%u bytes plain text, %dx%d", static_cast<unsigned>(strPlain.size()),
             LABEL_WIDTH, LABEL_HEIGHT);
    rows.push_back(RatioRow("composition of plain text (/ DrawText)", szSize, p.dMeasuredUs, p.dBaselineUs, 3));
    return rows;
}

const BenchGroupRegistrar registrar(30, "markup", RunMarkup);

}  // namespace
