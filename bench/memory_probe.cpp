// orv_bench_memory: builds the event report of the whole period (the 50000-row LIMIT hit) with
// the report program's loader and prints its own peak memory. Without arguments it builds
// nothing: the peak of an empty program with the same libraries, to subtract.
//
//   orv_bench_memory                      the empty program
//   orv_bench_memory event-report [HOST]  the report (HOST defaults to 127.0.0.1)
#include <QDate>

#include <cstdio>
#include <string_view>

#include "event_report.h"
#include "mysql_connection.h"
#include "peak_memory.h"
#include "report_table.h"

namespace {

using namespace orv;

std::uint64_t tableTextBytes(const ReportTable& table) {
    std::uint64_t bytes = 0;
    for (const ReportRow& row : table.rows) {
        bytes += row.caption.size();
        for (const std::string_view text : row.subItems) {
            bytes += text.size();
        }
    }
    return bytes;
}

int buildEventReport(std::string_view host) {
    MysqlConnection db;
    if (!db.connect(host, "root", "", "orvbase")) {
        std::fprintf(stderr, "orv_bench_memory: cannot connect: %s\n", db.errorText().c_str());
        return 1;
    }
    // The event window's defaults with the lamp filter off: every event of the period.
    report::EventFilter filter;
    filter.checkNum = false;
    filter.endDate = QDate::currentDate();
    ReportTable table;
    DeclareReportColumns(table, report::eventReportColumns());
    const LoadResult loaded =
        report::LoadEventRows(&db, report::BuildEventStatement(filter).statement, table);
    if (loaded.errorNumber != 0) {
        std::fprintf(stderr, "orv_bench_memory: server error %u: %s\n", loaded.errorNumber,
                     loaded.errorText.c_str());
        return 1;
    }
    const bench::ProbeReport report{bench::PeakResidentBytes(), table.rows.size(),
                                    tableTextBytes(table)};
    std::fputs(bench::FormatProbeReport(report).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::fputs(bench::FormatProbeReport({bench::PeakResidentBytes(), 0, 0}).c_str(), stdout);
        return 0;
    }
    if (std::string_view(argv[1]) == "event-report" && argc <= 3) {
        return buildEventReport(argc == 3 ? argv[2] : "127.0.0.1");
    }
    std::fputs("usage: orv_bench_memory [event-report [HOST]]\n", stderr);
    return 2;
}
