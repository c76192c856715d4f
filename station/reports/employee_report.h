#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mysql_connection.h"
#include "quoted_value.h"
#include "report_table.h"
#include "row_loader.h"

// The employee report: rows of the employee register chosen by any of six filters.
namespace orv::report {

inline constexpr const char* kEmployeeReportName = "sWORK";
inline constexpr unsigned kEmployeeFieldCount = 15;

// Every column of the register, in the order both the employee report and the removed lamps
// report's employee search read them; it ends with two blanks.
inline constexpr std::string_view kWorkerSelect =
    "SELECT DATA_ID, DATE, TIME,TABNUM,FAMILE,NAME, PATRON, ST, UCH, BRIG, WTEL, WTBNUM, "
    "NUMFIND, NUMCALL, COMMENT         FROM worker  ";

// The six filters of the window, each taking part when its check box is checked, with the
// window's defaults; texts in Windows-1251.
struct EmployeeFilter {
    bool checkIndn = false;  // CheckINDN: TabNum, quoted
    std::string individualNumber = "1";
    bool checkFam = false;  // CheckFAM: Famile, quoted
    std::string surname{};  // the window starts it with a sample surname
    bool checkUc = false;   // CheckUC: Uch, a whole number
    std::string section = "1";
    bool checkBr = false;  // CheckBR: Brig, a whole number
    std::string team = "1";
    bool checkSt = false;  // CheckST: ST, a whole number
    std::string station = "1";
    bool checkWnom = false;  // CheckWNOM: WTBNUM, a whole number
    std::string personnelNumber = "1";
};

// A filter that goes into the statement unquoted and is not a whole number.
struct NotAWholeNumber {
    std::string_view filterCaption;  // the filter's label in the window, UTF-8
    std::string typed;               // Windows-1251
};

// The report's SELECT, or the first checked unquoted filter that is not a whole number (those go
// in as the number they hold, so nothing else can reach the statement). Quoted values are
// escaped with `escape`.
std::variant<std::string, NotAWholeNumber> BuildEmployeeStatement(
    const EmployeeFilter& filter, const QuoteEscaper& escape = escapeForQuotes);

const std::vector<ReportColumn>& employeeReportColumns();

// The title line of the notes, in Windows-1251.
std::string employeeTitleLine();

// The fourteen fields after DATA_ID, in order.
void FillEmployeeRow(const orv::StoredResult& result, RowDraft& row);

LoadResult LoadWorkRows(orv::MysqlConnection* connection, std::string_view statement,
                        ReportTable& table);

}  // namespace orv::report
