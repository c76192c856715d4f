#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <span>
#include <string>

#include "mysql_connection.h"
#include "report_table.h"
#include "row_loader.h"

namespace orv::report {

// What building a report fills: the table, the notes above it, the report's name, and the
// connection the rows are read through. The main window is one such frame and the export
// without a display another, so that both build a report by the very same steps.
class BuildFrame {
  public:
    virtual void SetReportName(const std::string& name) = 0;
    virtual void ClearReportTable() = 0;
    // Starts the notes anew with the creation line.
    virtual void StartReportText() = 0;
    virtual void AddReportTextLine(const std::string& line) = 0;
    // Column 0 "N" with the default width, then the report's own columns.
    virtual void DeclareReportColumns(std::span<const ReportColumn> columns) = 0;

    // Runs a report's row loader on the report connection and keeps the rows, or the query
    // error. Reports that count their rows put the number into the row count.
    enum class RowCounting { Counts, LeavesCount };
    using Loader = std::function<LoadResult(MysqlConnection* connection, ReportTable& table)>;
    virtual LoadResult RunRowLoader(const Loader& load, RowCounting counting) = 0;

    virtual const std::string& reportName() const = 0;
    virtual const ReportTable& reportTable() const = 0;
    virtual MysqlConnection& reportDb() = 0;

  protected:
    ~BuildFrame() = default;
};

// The first line of every report's notes: "Создан dd.MM.yyyy HH:mm:ss" in Windows-1251, the same
// form on every machine, whatever its locale.
std::string ReportCreatedLine(const QDateTime& now);

// What the user is told when the report connection could not be made, with the server's reason.
QString ConnectFailureMessage(const MysqlConnection& connection);

}  // namespace orv::report
