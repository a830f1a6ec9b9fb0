// The benchmark harness:
//   Stopwatch        QueryPerformanceCounter read in microseconds
//   TimeInterleaved  batches of several operations taken in turn, medians
//   TimePair         the same for one measured operation and its baseline
//   BenchRow         one line of the table the run prints
//   BenchGroup       a group of rows; each source file registers its own
//
// Every figure is a ratio against a baseline measured in the same run, on the
// same machine, with the batches of the two interleaved: the machines are
// shared and noisy, so absolute times mean little and drift hits both sides.
#pragma once

#include "framework/win32.h"

#include <functional>
#include <string>
#include <vector>

class Stopwatch
{
public:
    Stopwatch();
    void Restart();
    double ElapsedUs() const;

private:
    LARGE_INTEGER m_start;
};

double Median(std::vector<double> values);

// How long to measure. A batch repeats one operation until it lasts about
// dBatchUs; nReps batches of every operation are taken, in turn.
struct TimingPlan
{
    int nReps = 15;
    double dBatchUs = 20000;
    int nMaxBatch = 100000;
    // Each operation runs this long before it is timed: the first calls of an
    // operation run slower than the rest (caches, first-use set-up in Wine),
    // which would count against whichever is timed first.
    double dWarmUpUs = 200000;
};

// Microseconds per call of each operation: the median over the batches.
// The operations run in a rotating order, so that none always comes first.
std::vector<double> TimeInterleaved(const std::vector<std::function<void()>>& ops,
                                    const TimingPlan& plan);

struct PairTiming
{
    double dMeasuredUs;
    double dBaselineUs;
};
PairTiming TimePair(const std::function<void()>& measured, const std::function<void()>& baseline,
                    const TimingPlan& plan);

enum Verdict { VERDICT_MET, VERDICT_MISSED, VERDICT_NONE };

struct BenchRow
{
    std::string strName;
    std::string strSize;
    std::string strMeasured;
    std::string strBaseline;
    std::string strRatio;
    std::string strTarget;
    Verdict verdict = VERDICT_NONE;
};

// A row whose figure is measured / baseline, met when at most dLimit.
BenchRow RatioRow(const std::string& strName, const std::string& strSize, double dMeasuredUs,
                  double dBaselineUs, double dLimit);
// A row whose figure is measured / baseline, shown for information: no target.
BenchRow CompareRow(const std::string& strName, const std::string& strSize, double dMeasuredUs,
                    double dBaselineUs);
// A row with a time and no target of its own (for example the base of a growth row).
BenchRow InfoRow(const std::string& strName, const std::string& strSize, double dMeasuredUs);
std::string FormatUs(double dUs);

// Options of the run, from the command line.
struct BenchOptions
{
    bool bQuick = false;          // fewer repetitions, for trying the harness out
    std::string strOnly;          // run only the groups whose name contains this
    std::string strVelmora;       // Windows path of Velmora.exe (start-up rows)
    std::string strFloor;         // Windows path of the floor program, beside it
    std::string strMinDialog;     // Windows path of the baseline dialog program
    int nStarts = 11;             // process starts of each program (start-up rows)
};

// A group of rows: its name and the function that measures them. Groups run in
// the order of their keys.
struct BenchGroup
{
    int nOrder;
    const char* pszName;
    std::vector<BenchRow> (*pfnRun)(const BenchOptions& options);
};

// Registers a group from a static initialiser of its source file.
struct BenchGroupRegistrar
{
    BenchGroupRegistrar(int nOrder, const char* pszName,
                        std::vector<BenchRow> (*pfnRun)(const BenchOptions& options));
};
std::vector<BenchGroup>& RegisteredGroups();

TimingPlan PlanFor(const BenchOptions& options, int nReps, double dBatchUs);

// Lets the thread's windows handle what is queued (paints, posted messages),
// outside the timed parts.
void PumpMessages();

// Live GDI objects of this process: GetObjectType over the handle values
// 1..0xFFFF (Wine's GetGuiResources says 0). pnByType, when given, receives
// the count per object type (index OBJ_PEN .. OBJ_COLORSPACE).
int CountGdiObjects(int (*pnByType)[16] = nullptr);
