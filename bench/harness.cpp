/*
 * Times operations and turns the results into table rows. TimeInterleaved first warms up each
 * operation and sizes its batch, then takes the batches in rotating order and reduces them to
 * medians; TimePair and RatioRow carry a measured and a baseline figure through to a verdict.
 * Groups enter a shared list through static registrars before main reads it. PumpMessages and
 * CountGdiObjects serve the benchmarks around their timed parts.
 */
#include "bench/harness.h"

#include <algorithm>
#include <stdio.h>

namespace {

LONGLONG Frequency()
{
    // The counter's frequency does not change while the system runs, so one query is enough.
    static LONGLONG nFrequency = 0;
    if (nFrequency == 0) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        nFrequency = f.QuadPart;
    }
    return nFrequency;
}

// pszFormat must take exactly one double. Output beyond 63 characters is cut off.
std::string Printf(const char* pszFormat, double d)
{
    char sz[64];
    snprintf(sz, sizeof sz, pszFormat, d);
    return sz;
}

}  // namespace

Stopwatch::Stopwatch() { Restart(); }

void Stopwatch::Restart() { QueryPerformanceCounter(&m_start); }

double Stopwatch::ElapsedUs() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The difference becomes a double before scaling, so the multiplication cannot overflow an
    // integer. At 10 MHz, 25 ticks give 2.5 microseconds.
    return static_cast<double>(now.QuadPart - m_start.QuadPart) * 1e6 / static_cast<double>(Frequency());
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 4, 10 gives 3. No values give 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> TimeInterleaved(const std::vector<std::function<void()>>& ops, const TimingPlan& plan)
{
    const size_t nOps = ops.size();
    // Warm up every operation (first font and DC use, page faults), then size
    // each one's batch from a short trial.
    std::vector<int> batch(nOps, 1);
    for (size_t i = 0; i < nOps; ++i) {
        Stopwatch swWarm;
        int nWarm = 0;
        do {
            ops[i]();
            ++nWarm;
        } while (swWarm.ElapsedUs() < plan.dWarmUpUs && nWarm < plan.nMaxBatch);
        // The trial lasts a tenth of a batch. With a 20000 us batch, an operation of 5 us runs
        // about 400 times here and gets a batch of about 4000.
        Stopwatch sw;
        int n = 0;
        do {
            ops[i]();
            ++n;
        } while (sw.ElapsedUs() < plan.dBatchUs / 10 && n < plan.nMaxBatch);
        const double dPerOp = sw.ElapsedUs() / n;
        // A trial too short for the counter to register takes the largest batch. The clamp below
        // also gives an operation slower than a whole batch one call.
        const double dWanted = dPerOp > 0 ? plan.dBatchUs / dPerOp : plan.nMaxBatch;
        batch[i] = static_cast<int>(std::max(1.0, std::min<double>(plan.nMaxBatch, dWanted)));
    }

    std::vector<std::vector<double>> perOp(nOps);
    for (int rep = 0; rep < plan.nReps; ++rep) {
        for (size_t k = 0; k < nOps; ++k) {
            // With two operations, even rounds run 0, 1 and odd rounds 1, 0. Results are stored
            // under i, so the rotation does not mix them up.
            const size_t i = (k + static_cast<size_t>(rep)) % nOps;
            // Empties the queue before the stopwatch starts, so that messages left by the previous
            // batch are not charged to this one.
            PumpMessages();
            Stopwatch sw;
            for (int n = 0; n < batch[i]; ++n)
                ops[i]();
            perOp[i].push_back(sw.ElapsedUs() / batch[i]);
        }
    }
    std::vector<double> medians;
    for (size_t i = 0; i < nOps; ++i)
        medians.push_back(Median(perOp[i]));
    return medians;
}

PairTiming TimePair(const std::function<void()>& measured, const std::function<void()>& baseline,
                    const TimingPlan& plan)
{
    // The medians come back in the order of this list, which the indexes below rely on.
    const std::vector<double> medians = TimeInterleaved({measured, baseline}, plan);
    return PairTiming{medians[0], medians[1]};
}

// The unit is chosen before rounding: 1500 gives "1.50 ms", but 999.96 gives "1000.0 us".
std::string FormatUs(double dUs)
{
    if (dUs < 1000)
        return Printf("%.1f us", dUs);
    if (dUs < 1000000)
        return Printf("%.2f ms", dUs / 1000);
    return Printf("%.2f s", dUs / 1000000);
}

BenchRow RatioRow(const std::string& strName, const std::string& strSize, double dMeasuredUs,
                  double dBaselineUs, double dLimit)
{
    BenchRow row;
    row.strName = strName;
    row.strSize = strSize;
    row.strMeasured = FormatUs(dMeasuredUs);
    row.strBaseline = FormatUs(dBaselineUs);
    row.strTarget = Printf("<= %.2f", dLimit);
    // Without a positive baseline there is no ratio, and the row counts as missed rather than
    // dropping out of the summary.
    if (dBaselineUs > 0) {
        const double dRatio = dMeasuredUs / dBaselineUs;
        row.strRatio = Printf("%.2f", dRatio);
        // Compares the unrounded ratio, so 1.204 against a limit of 1.20 is shown as 1.20 and
        // still missed.
        row.verdict = dRatio <= dLimit ? VERDICT_MET : VERDICT_MISSED;
    } else {
        row.strRatio = "-";
        row.verdict = VERDICT_MISSED;
    }
    return row;
}

BenchRow CompareRow(const std::string& strName, const std::string& strSize, double dMeasuredUs,
                    double dBaselineUs)
{
    // The limit of 0 is only a filler: the target and verdict it produces are replaced below.
    BenchRow row = RatioRow(strName, strSize, dMeasuredUs, dBaselineUs, 0);
    row.strTarget = "-";
    row.verdict = VERDICT_NONE;
    return row;
}

BenchRow InfoRow(const std::string& strName, const std::string& strSize, double dMeasuredUs)
{
    BenchRow row;
    row.strName = strName;
    row.strSize = strSize;
    row.strMeasured = FormatUs(dMeasuredUs);
    row.strBaseline = "-";
    row.strRatio = "-";
    row.strTarget = "-";
    return row;
}

std::vector<BenchGroup>& RegisteredGroups()
{
    // A local static is constructed on the first call, so the list exists whichever file's
    // registrar runs first.
    static std::vector<BenchGroup> groups;
    return groups;
}

BenchGroupRegistrar::BenchGroupRegistrar(int nOrder, const char* pszName,
                                         std::vector<BenchRow> (*pfnRun)(const BenchOptions& options))
{
    // Stores only the name's pointer, so the string must live as long as the list; a literal does.
    RegisteredGroups().push_back(BenchGroup{nOrder, pszName, pfnRun});
}

// A quick run turns 21 repetitions of 20000 us into 7 of 10000, with at least 3 so that the median
// can discard an outlier. The warm-up time and the batch cap keep their defaults.
TimingPlan PlanFor(const BenchOptions& options, int nReps, double dBatchUs)
{
    TimingPlan plan;
    plan.nReps = options.bQuick ? std::max(3, nReps / 3) : nReps;
    plan.dBatchUs = options.bQuick ? dBatchUs / 2 : dBatchUs;
    return plan;
}

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int CountGdiObjects(int (*pnByType)[16])
{
    if (pnByType)
        std::fill(*pnByType, *pnByType + 16, 0);
    int nLive = 0;
    // GetObjectType returns 0 for a value that is no live object, so probing them all needs no
    // list of handles. A type of 16 or above would count only in the total.
    for (UINT_PTR h = 1; h <= 0xFFFF; ++h) {
        const DWORD nType = GetObjectType(reinterpret_cast<HGDIOBJ>(h));
        if (nType == 0)
            continue;
        ++nLive;
        if (pnByType && nType < 16)
            ++(*pnByType)[nType];
    }
    return nLive;
}
