#pragma once

#include <string>
#include <vector>

#include "build_frame.h"
#include "report_clock.h"

namespace orv::report {

// The frame a report is built into where no window exists: it keeps the table, the notes and
// the name, and the first query error instead of showing it.
class ExportFrame final : public BuildFrame {
  public:
    ExportFrame(MysqlConnection& db, ReportClock clock) : db_(db), clock_(std::move(clock)) {}

    void SetReportName(const std::string& name) override { name_ = name; }
    void ClearReportTable() override { table_ = {}; }
    void StartReportText() override;
    void AddReportTextLine(const std::string& line) override { notes_.push_back(line); }
    void DeclareReportColumns(std::span<const ReportColumn> columns) override;
    LoadResult RunRowLoader(const Loader& load, RowCounting counting) override;

    const std::string& reportName() const override { return name_; }
    const ReportTable& reportTable() const override { return table_; }
    MysqlConnection& reportDb() override { return db_; }

    const std::vector<std::string>& notes() const { return notes_; }
    // The error of the first statement that failed; 0 while none did.
    unsigned errorNumber() const { return errorNumber_; }
    const std::string& errorText() const { return errorText_; }

  private:
    MysqlConnection& db_;
    ReportClock clock_;
    std::string name_;
    ReportTable table_;
    std::vector<std::string> notes_;
    unsigned errorNumber_ = 0;
    std::string errorText_;
};

}  // namespace orv::report
