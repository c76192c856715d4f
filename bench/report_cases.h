#pragma once

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"
#include "mysql_connection.h"
#include "ratio_table.h"
#include "report_table.h"
#include "run_options.h"

namespace orv::report {
class TForm1;
class TFormRAP;
}  // namespace orv::report

// The report program's cases, each its path as the window runs it (handlers called on the real
// windows, which stay hidden except for the showing case) against the bare client library.
namespace orv::bench {

struct BenchOptions : RunOptions {
    std::string memoryProbe;    // the orv_bench_memory program
    std::string reportProgram;  // orv_report, for its export
};

class ReportBench {
  public:
    explicit ReportBench(const BenchOptions& options);
    ~ReportBench();

    // The sizes of the tables the reports read, as one line.
    std::string StationSummary();
    // The chosen cases (all unless the options name some) in the order of the table, the peak
    // memory last.
    std::vector<TableRow> Run();

  private:
    RatioCase eventReport(const char* name);
    RatioCase capacityReport(const char* name);
    RatioCase batteryReport(const char* name);
    RatioCase batteryLife(const char* name);
    RatioCase removedLamps(const char* name);
    RatioCase employeeSearch(const char* name);
    RatioCase sortByTextColumn(const char* name);
    RatioCase sortByNumericColumn(const char* name);
    RatioCase sortByColumn(const char* name, int column, unsigned field, bool asText);
    RatioCase textReport(const char* name);
    RatioCase spreadsheet(const char* name);
    RatioCase showing(const char* name);
    RatioCase pdf(const char* name);
    RatioCase workbook(const char* name);
    RatioCase exportProgram(const char* name);
    RatioCase savedFile(const char* name, double target, const char* fileName,
                        void (report::TForm1::*save)());
    TableRow peakMemory(const char* name);
    TableRow pdfPeakMemory(const char* name);
    TableRow workbookPeakMemory(const char* name);
    // The probe's peak building `builtArguments` less its peak building `baseArguments`,
    // against the bytes of the event report's result texts.
    TableRow probeAgainstTexts(const char* name, const std::vector<std::string>& baseArguments,
                               const std::vector<std::string>& builtArguments, double target,
                               const char* base = "above an empty program");

    // Builds the event report unless the table holds it, for the cases that work on its table.
    void requireEventReport();

    TimedRun bareFetchOf(std::string statement);
    static TimedRun timedClick(std::function<void()> click);
    void requireNoMessage(const std::string& step) const;
    void requireRows(const std::string& step, std::size_t expected) const;

    BenchOptions options_;
    report::TFormRAP* eventWindow_ = nullptr;
    MessageRecorder recorder_;
    std::unique_ptr<report::TForm1> form_;
    MysqlConnection bare_;
    QTemporaryDir output_;
    std::string eventStatement_;
};

}  // namespace orv::bench
