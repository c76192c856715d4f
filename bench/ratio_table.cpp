/*
 * Times two paths of one case in the same run and turns the figures into rows of a Markdown table.
 * takeSamples warms up both paths and times the reference once to choose how many runs a sample
 * averages. It then takes the samples in alternating order. MeasureMedians reduces the samples to
 * medians and MeasureCase to minima, and MeasureCase formats them into a TableRow that
 * PrintRatioTable prints.
 */
#include "ratio_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv::bench {
namespace {

constexpr double kShortestSample = 0.2;
constexpr int kMostRepeats = 1000;

// The middle value after sorting: {3, 1, 2} gives 2, and for an even count the mean of the two
// middle values, so {1, 2, 3, 4} gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The mean of `repeats` runs, each run giving only the seconds it counts itself.
double sample(const TimedRun& run, int repeats) {
    double total = 0;
    for (int i = 0; i < repeats; ++i) {
        total += run();
    }
    return total / repeats;
}

struct Samples {
    std::vector<double> references;
    std::vector<double> ours;
};

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The warm-up run of ours is not timed; the reference's first run is timed and sets the repeats
// for both paths.
Samples takeSamples(const RatioCase& ratioCase, int rounds) {
    ratioCase.ours();
    // The floor of a nanosecond keeps the division finite for a run that reports 0 seconds.
    const double first = std::max(ratioCase.reference(), 1e-9);
    // A 30 ms first run gives ceil(0.2 / 0.03) = 7 repeats; very fast runs stop at 1000 and slow
    // ones at 1.
    const int repeats =
        std::clamp(static_cast<int>(std::ceil(kShortestSample / first)), 1, kMostRepeats);
    std::vector<double> references;
    std::vector<double> ours;
    // At least one round is taken, even when `rounds` is 0 or negative.
    for (int round = 0; round < std::max(rounds, 1); ++round) {
        if (round % 2 == 0) {
            references.push_back(sample(ratioCase.reference, repeats));
            ours.push_back(sample(ratioCase.ours, repeats));
        } else {
            ours.push_back(sample(ratioCase.ours, repeats));
            references.push_back(sample(ratioCase.reference, repeats));
        }
    }
    return {std::move(references), std::move(ours)};
}

}  // namespace

Medians MeasureMedians(const RatioCase& ratioCase, int rounds) {
    const Samples samples = takeSamples(ratioCase, rounds);
    return {median(samples.references), median(samples.ours)};
}

TableRow MeasureCase(const RatioCase& ratioCase, int rounds) {
    const Samples samples = takeSamples(ratioCase, rounds);
    const double reference =
        *std::min_element(samples.references.begin(), samples.references.end());
    const double our = *std::min_element(samples.ours.begin(), samples.ours.end());
    // The ratio uses the raw seconds, not the rounded text, so 0.04 ms against 0.03 ms still gives
    // 1.33.
    return {ratioCase.name, Milliseconds(reference), Milliseconds(our), our / reference,
            ratioCase.target};
}

std::string Milliseconds(double seconds) {
    return formatted("%.1f ms", seconds * 1000);
}

std::string Kilobytes(double bytes) {
    return formatted("%.1f kB", bytes / 1024);
}

std::string Megabytes(double bytes) {
    return formatted("%.1f MB", bytes / (1024 * 1024));
}

void PrintRatioTable(std::ostream& out, const std::vector<TableRow>& rows) {
    out << "| case | reference | ours | ratio | target | met |\n";
    out << "|---|---:|---:|---:|---:|---|\n";
    for (const TableRow& row : rows) {
        out << "| " << row.name << " | " << row.reference << " | " << row.ours << " | "
            << formatted("%.2f", row.ratio) << " | " << formatted("<= %.2g", row.target) << " | "
            << (row.ratio <= row.target ? "yes" : "**no**") << " |\n";
    }
}

}  // namespace orv::bench
