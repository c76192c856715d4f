// orv_report_bench: every report of orv_report against the bare client library on the same
// server, in one run; prints the table of ratios. bench/run prepares the server and runs it.
//
//   orv_report_bench [--host HOST[:PORT]] [--rounds N] [--only TEXT]
//
// --only measures just the cases whose names contain TEXT, for example while profiling one.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "offscreen_windows.h"
#include "report_cases.h"
#include "run_options.h"

int main(int argc, char** argv) {
    orv::bench::BenchOptions options;
    options.memoryProbe = ORV_BENCH_MEMORY_PROBE;
    options.reportProgram = ORV_BENCH_REPORT_PROGRAM;
    if (!orv::bench::ReadRunOptions(argc, argv, true, options)) {
        std::fputs("usage: orv_report_bench [--host HOST[:PORT]] [--rounds N] [--only TEXT]\n",
                   stderr);
        return 2;
    }
    const orv::bench::OffscreenWindows offscreen;
    QApplication application(argc, argv);
    try {
        orv::bench::ReportBench bench(options);
        std::cout << "Station: " << bench.StationSummary() << " rows; " << options.rounds
                  << " rounds, the fastest of each.\n\n";
        orv::bench::PrintRatioTable(std::cout, bench.Run());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orv_report_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
