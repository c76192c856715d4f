#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Measuring a path against its reference in the same run, and the table of ratios.
namespace orv::bench {

// One run of a path: does its work and returns the seconds of the part that counts, so that
// undoing what an earlier run changed stays out of the figure.
using TimedRun = std::function<double()>;

template <typename Work>
double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct RatioCase {
    std::string name;
    double target = 1.0;  // the largest ratio ours / reference that meets the target
    TimedRun reference;
    TimedRun ours;
};

// One line of the table; a ratio above the target misses it.
struct TableRow {
    std::string name;
    std::string reference;  // the reference's figure, as shown
    std::string ours;
    double ratio = 0;
    double target = 0;
};

// One figure of each path, in seconds.
struct Medians {
    double reference = 0;
    double ours = 0;
};

// Runs both paths once to warm up, then `rounds` samples of each, alternating which of the two
// goes first so that a drift of the machine's load hits both alike. A sample repeats a run until
// it covers a fifth of a second. Gives the medians of the samples.
Medians MeasureMedians(const RatioCase& ratioCase, int rounds);

// The same samples; the table compares the fastest of each path. On a shared machine a sample
// is only ever slowed down by other work, never sped up, so the fastest is the one closest to
// what the path itself costs, and a case of a few milliseconds gives the same ratio run after
// run where its medians jumped with the machine's load.
TableRow MeasureCase(const RatioCase& ratioCase, int rounds);

std::string Milliseconds(double seconds);
std::string Kilobytes(double bytes);
std::string Megabytes(double bytes);

// The table in Markdown: case, reference, ours, ratio, target, whether it is met.
void PrintRatioTable(std::ostream& out, const std::vector<TableRow>& rows);

}  // namespace orv::bench
