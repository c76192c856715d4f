#pragma once

#include <QDate>

#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"
#include "quoted_value.h"
#include "report_table.h"
#include "row_loader.h"

// The battery capacity report: the capacity tests of the lamps' batteries within a date range,
// either the latest test of each battery (battdisrep) or every test (accumdis).
namespace orv::report {

inline constexpr const char* kCapacityReportName = "sCACC";
// DATA_ID and the thirteen fields after it: every row gets thirteen sub-items, of which the last
// two keep their placeholder blank.
inline constexpr unsigned kCapacityFieldCount = 14;

// What the capacity report's window holds when "Ёмкость бат" is pressed, with its defaults.
struct CapacityFilter {
    QDate startDate{2013, 1, 1};        // DateTimePicker1
    QDate endDate;                      // DateTimePicker2; the window starts it at today
    bool checkAll = true;               // CheckALL: every lamp, else only lampNumber
    std::string lampNumber = "002aaa";  // Edit1, Windows-1251
    int radioSort = 0;                  // RadioSORT: 1 is date descending, anything else ascending
    bool sortInd = false;               // SortIND: order by lamp number first
    bool checkLast = true;              // CheckLAST: latest test per lamp, else every test
};

// The report's SELECT; the lamp number is escaped with `escape`.
std::string BuildCapacityStatement(const CapacityFilter& filter,
                                   const QuoteEscaper& escape = escapeForQuotes);

// Columns 1 onwards (the frame adds "N").
const std::vector<ReportColumn>& capacityReportColumns();

// The title line of the notes, in Windows-1251.
std::string capacityTitleLine();

// Date, time, lamp number, discharge current and duration, measured and nominal capacity, the
// percentage, station, section and team; the serial number and the type are not shown.
void FillCapacityRow(const orv::StoredResult& result, RowDraft& row);

LoadResult LoadCaccRows(orv::MysqlConnection* connection, std::string_view statement,
                        ReportTable& table);

}  // namespace orv::report
