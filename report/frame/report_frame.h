#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "credentials.h"
#include "mysql_connection.h"
#include "report_table.h"
#include "row_loader.h"

class QWidget;

namespace orv::report {

// What a report window fills: the table, the notes above it, the report's name and row count,
// and the connection the reports read through. The main window keeps it; a report window is
// given it and knows nothing else of the window that keeps it.
class ReportFrame {
  public:
    // The window that owns the report windows.
    virtual QWidget* frameWidget() = 0;

    virtual void SetReportName(const std::string& name) = 0;
    virtual void ClearReportTable() = 0;
    virtual void StartReportText() = 0;
    virtual void AddReportTextLine(const std::string& line) = 0;
    virtual void SetReportColumnCaption(int column, const std::string& caption) = 0;
    // Column 0 "N" with the default width, then the report's own columns.
    virtual void DeclareReportColumns(std::span<const ReportColumn> columns) = 0;

    // Runs a report's row loader on the report connection and shows the rows, or the query
    // error. Reports that count their rows put the number into the row count.
    enum class RowCounting { Counts, LeavesCount };
    using Loader = std::function<LoadResult(MysqlConnection* connection, ReportTable& table)>;
    virtual LoadResult RunRowLoader(const Loader& load, RowCounting counting) = 0;
    // Runs a statement whose rows change cells of the rows already shown, then shows the new
    // cells, or the query error. The rows stay where they are.
    virtual LoadResult RunCellFiller(const Loader& fill) = 0;

    virtual const std::string& reportName() const = 0;
    virtual const ReportTable& reportTable() const = 0;
    // The row of the report table that holds the table's cursor; -1 when none does.
    virtual int currentReportRow() const = 0;
    virtual MysqlConnection& reportDb() = 0;
    // What the last connection that succeeded was made with, for a window that reads through a
    // connection of its own; none while the program is not connected.
    virtual std::optional<Credentials> reportCredentials() const = 0;

  protected:
    ~ReportFrame() = default;
};

}  // namespace orv::report
