// The benchmark program: runs every registered group and prints one table.
//   velmora_bench [--quick] [--only=NAME] [--velmora=PATH] [--floor=PATH] [--min-dialog=PATH]
//                 [--starts=N]
// tools/bench.sh builds it and runs it under Wine on a virtual display.
#include "bench/harness.h"

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The name carries its own '=', so what follows the match is the value: "--starts=5" against
// "--starts=" gives "5". Without a match *pstrValue keeps its content, and "--only=" alone gives
// an empty value, which main takes as no filter.
bool TakeValue(const char* pszArg, const char* pszName, std::string* pstrValue)
{
    const size_t n = strlen(pszName);
    if (strncmp(pszArg, pszName, n) != 0)
        return false;
    *pstrValue = pszArg + n;
    return true;
}

const char* VerdictText(Verdict verdict)
{
    switch (verdict) {
    case VERDICT_MET: return "met";
    case VERDICT_MISSED: return "MISSED";
    default: return "-";
    }
}

// Works in two passes, because a column's width is known only once its header and every cell have
// been measured.
void PrintTable(const std::vector<BenchRow>& rows)
{
    const char* headers[7] = {"Row", "Work size", "Measured (median)", "Baseline (median)",
                              "Ratio", "Target", "Result"};
    std::vector<std::vector<std::string>> cells;
    // The cells must stand in the order of headers, seven to a row: the loops below index both by
    // the same column number.
    for (const BenchRow& row : rows)
        cells.push_back({row.strName, row.strSize, row.strMeasured, row.strBaseline, row.strRatio,
                         row.strTarget, VerdictText(row.verdict)});
    size_t width[7];
    for (int c = 0; c < 7; ++c) {
        width[c] = strlen(headers[c]);
        for (const auto& line : cells)
            width[c] = std::max(width[c], line[c].size());
    }
    auto printLine = [&](const std::vector<std::string>& line) {
        printf("|");
        for (int c = 0; c < 7; ++c)
            printf(" %-*s |", static_cast<int>(width[c]), line[c].c_str());
        printf("\n");
    };
    printLine(std::vector<std::string>(headers, headers + 7));
    printf("|");
    // Two dashes more than the width cover the blank on either side of a cell, so the bars line
    // up.
    for (int c = 0; c < 7; ++c)
        printf("%s|", std::string(width[c] + 2, '-').c_str());
    printf("\n");
    for (const auto& line : cells)
        printLine(line);
}

}  // namespace

// The table goes to stdout and progress to stderr, so the table can be redirected alone. An
// unknown argument returns 2 before anything is measured; missed targets still return 0 and show
// only in the table and the summary.
int main(int argc, char** argv)
{
    BenchOptions options;
    // atoi gives 0 for text that is not a number, so the lower bound turns --starts=0 and
    // --starts=abc into one start.
    for (int i = 1; i < argc; ++i) {
        std::string strValue;
        if (strcmp(argv[i], "--quick") == 0)
            options.bQuick = true;
        else if (TakeValue(argv[i], "--only=", &strValue))
            options.strOnly = strValue;
        else if (TakeValue(argv[i], "--velmora=", &strValue))
            options.strVelmora = strValue;
        else if (TakeValue(argv[i], "--floor=", &strValue))
            options.strFloor = strValue;
        else if (TakeValue(argv[i], "--min-dialog=", &strValue))
            options.strMinDialog = strValue;
        else if (TakeValue(argv[i], "--starts=", &strValue))
            options.nStarts = std::max(1, atoi(strValue.c_str()));
        else {
            fprintf(stderr, "usage: velmora_bench [--quick] [--only=NAME] [--velmora=PATH] "
                            "[--floor=PATH] [--min-dialog=PATH] [--starts=N]\n");
            return 2;
        }
    }

    std::vector<BenchGroup> groups = RegisteredGroups();
    // Groups register during static initialisation, whose order across source files is not fixed.
    // Sorting by key makes the order repeatable; groups with equal keys stay in registration
    // order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const BenchGroup& a, const BenchGroup& b) { return a.nOrder < b.nOrder; });
    std::vector<BenchRow> rows;
    for (const BenchGroup& group : groups) {
        // A substring is enough: --only=but selects "button".
        if (!options.strOnly.empty() && !strstr(group.pszName, options.strOnly.c_str()))
            continue;
        fprintf(stderr, "bench: %s...\n", group.pszName);
        Stopwatch sw;
        const std::vector<BenchRow> groupRows = group.pfnRun(options);
        fprintf(stderr, "bench: %s took %s\n", group.pszName, FormatUs(sw.ElapsedUs()).c_str());
        rows.insert(rows.end(), groupRows.begin(), groupRows.end());
    }

    PrintTable(rows);
    int nTargets = 0, nMet = 0;
    for (const BenchRow& row : rows) {
        // Rows without a target count neither as met nor as missed.
        if (row.verdict == VERDICT_NONE)
            continue;
        ++nTargets;
        nMet += row.verdict == VERDICT_MET;
    }
    printf("\n%d of %d targets met. Times are medians of interleaved batches; every ratio is "
           "against a baseline measured in the same run.\n", nMet, nTargets);
    fflush(stdout);
    return 0;
}
