#pragma once

#include <QDate>

#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"
#include "quoted_value.h"
#include "report_table.h"
#include "row_loader.h"

// The event report: rows of the station's event log chosen by dates, an optional time-of-day
// window, an optional lamp number and an optional set of event codes.
namespace orv::report {

inline constexpr const char* kEventReportName = "sEVENT";
// DATA_ID and the thirteen fields after it; every row gets thirteen sub-items.
inline constexpr unsigned kEventFieldCount = 14;

// What the event report's window holds when "Построить" is pressed, with the window's defaults.
struct EventFilter {
    QDate startDate{2013, 1, 1};        // DateTimePicker1
    QDate endDate;                      // DateTimePicker2; the window starts it at today
    bool checkTim = false;              // CheckTIM: filter by time of day
    std::string startTime = "00:00";    // MaskEdit1
    std::string endTime = "23:59";      // MaskEdit2
    bool checkNum = true;               // CheckNUM: filter by lamp number
    std::string lampNumber = "010aaa";  // Edit1, Windows-1251
    std::vector<int> checkedItems;      // indices of the checked items of CheckListSOB
    int radioSort = 0;                  // RadioSORT: 1 is date descending, anything else ascending
    bool sortInd = false;               // SortIND: order by lamp number first
};

struct EventStatement {
    std::string statement;
    // The time boxes as corrected; the window writes them back whether or not CheckTIM is on.
    std::string startTimeText;
    std::string endTimeText;
};

// The report's SELECT. Checked items count in list order whatever order they are given in;
// indices outside the list are ignored. The lamp number is escaped with `escape`.
EventStatement BuildEventStatement(const EventFilter& filter,
                                   const QuoteEscaper& escape = escapeForQuotes);

// Columns 1 onwards (the frame adds "N"): captions in Windows-1251 and widths in pixels.
const std::vector<ReportColumn>& eventReportColumns();

// Puts an event result row into the table row's sub-items: date, time, lamp number, the code in
// hexadecimal and its text, station, section, team, personnel number and the two parameters.
// A NULL code leaves the code and text cells empty.
void FillEventRow(const orv::StoredResult& result, RowDraft& row);

// The common loader with the event report's field count and filler.
LoadResult LoadEventRows(orv::MysqlConnection* connection, std::string_view statement,
                         ReportTable& table);

}  // namespace orv::report
