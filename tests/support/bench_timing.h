#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>

// Wall-clock and this thread's CPU time of an operation, in milliseconds,
// for the benchmarks. On a shared machine the CPU time is the steadier
// figure: it leaves out the time other programs had the processor.
struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;

    // Where a best of several runs starts.
    static Timing Unmeasured() { return {1e300, 1e300}; }
    void KeepBest(const Timing& other)
    {
        wallMs = std::min(wallMs, other.wallMs);
        cpuMs = std::min(cpuMs, other.cpuMs);
    }
};

inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template <typename Operation>
Timing Measure(Operation operation)
{
    QElapsedTimer clock;
    const double cpuStart = ThreadCpuMs();
    clock.start();
    operation();
    return {double(clock.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpuStart};
}

// Runs a search to its end, serving the main thread's events meanwhile, as
// a program does; its wall-clock time in seconds. `Driver` is the search
// driver (a template, so that benchmarks that time no search need none).
template <typename Driver, typename Lines>
double SearchToEndSeconds(Driver& driver, const Lines& memo)
{
    QElapsedTimer clock;
    clock.start();
    driver.ActionIsbnFindExecute(memo);
    while (driver.IsSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return double(clock.nsecsElapsed()) / 1e9;
}
