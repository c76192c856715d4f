// orv_bench_memory: builds the event report of the whole period (the 50000-row LIMIT hit) with
// the report program's loader and prints its own peak memory. Without arguments it builds
// nothing: the peak of an empty program with the same libraries, to subtract.
//
//   orv_bench_memory                      the empty program
//   orv_bench_memory event-report [HOST]  the report (HOST defaults to 127.0.0.1)
//   orv_bench_memory empty-pdf            the PDF of the event report's columns without rows
//   orv_bench_memory event-pdf [HOST]     the report, then its PDF as the main window draws it
//   orv_bench_memory event-xlsx [HOST]    the report, then its .xlsx workbook
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>

#include <cstdio>
#include <string_view>

#include "event_report.h"
#include "mysql_connection.h"
#include "offscreen_windows.h"
#include "peak_memory.h"
#include "report_table.h"
#include "report_table_model.h"
#include "table_print_commands.h"
#include "xlsx_workbook.h"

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

bool loadEventReport(std::string_view host, ReportTable& table) {
    MysqlConnection db;
    if (!db.connect(host, "root", "", "orvbase")) {
        std::fprintf(stderr, "orv_bench_memory: cannot connect: %s\n", db.errorText().c_str());
        return false;
    }
    // The event window's defaults with the lamp filter off: every event of the period.
    report::EventFilter filter;
    filter.checkNum = false;
    filter.endDate = QDate::currentDate();
    DeclareReportColumns(table, report::eventReportColumns());
    const LoadResult loaded =
        report::LoadEventRows(&db, report::BuildEventStatement(filter).statement, table);
    if (loaded.errorNumber != 0) {
        std::fprintf(stderr, "orv_bench_memory: server error %u: %s\n", loaded.errorNumber,
                     loaded.errorText.c_str());
        return false;
    }
    return true;
}

int printPeak(const ReportTable& table) {
    const bench::ProbeReport report{bench::PeakResidentBytes(), table.rows.size(),
                                    tableTextBytes(table)};
    std::fputs(bench::FormatProbeReport(report).c_str(), stdout);
    return 0;
}

int buildEventReport(std::string_view host) {
    ReportTable table;
    return loadEventReport(host, table) ? printPeak(table) : 1;
}

// The table under a header of its own, as the main window's view has one, drawn into a PDF. The
// rest of that view is the window's, not the printout's.
int writePdf(const ReportTable& table) {
    ReportTableModel model(table);
    QHeaderView header(Qt::Horizontal);
    header.setModel(&model);
    QTemporaryDir folder;
    QFile file(folder.filePath("events.pdf"));
    if (!file.open(QIODevice::WriteOnly) ||
        !WriteTablePdf(file, {&model, ShownColumns(header), {}, &table})) {
        std::fputs("orv_bench_memory: the PDF was not written\n", stderr);
        return 1;
    }
    return printPeak(table);
}

int buildEventPdf(std::string_view host) {
    ReportTable table;
    return loadEventReport(host, table) ? writePdf(table) : 1;
}

int buildEventWorkbook(std::string_view host) {
    ReportTable table;
    if (!loadEventReport(host, table)) {
        return 1;
    }
    QTemporaryDir folder;
    if (!report::WriteXlsxWorkbook(table, {}, report::kEventReportName,
                                   folder.filePath("events.xlsx").toStdString())) {
        std::fputs("orv_bench_memory: the workbook was not written\n", stderr);
        return 1;
    }
    return printPeak(table);
}

int buildEmptyPdf() {
    ReportTable table;
    DeclareReportColumns(table, report::eventReportColumns());
    return writePdf(table);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        return printPeak({});
    }
    const std::string_view mode = argv[1];
    const char* host = argc == 3 ? argv[2] : "127.0.0.1";
    if (mode == "event-report" && argc <= 3) {
        return buildEventReport(host);
    }
    if (mode == "event-xlsx" && argc <= 3) {
        return buildEventWorkbook(host);
    }
    if ((mode == "empty-pdf" && argc == 2) || (mode == "event-pdf" && argc <= 3)) {
        const orv::bench::OffscreenWindows offscreen;
        QApplication application(argc, argv);
        return mode == "empty-pdf" ? buildEmptyPdf() : buildEventPdf(host);
    }
    std::fputs(
        "usage: orv_bench_memory [event-report [HOST] | empty-pdf | event-pdf [HOST] | "
        "event-xlsx [HOST]]\n",
        stderr);
    return 2;
}
