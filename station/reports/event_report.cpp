/*
 * Builds the event report's SELECT from the window's filter and fills each row, turning the stored
 * decimal KSOB into its hexadecimal form and Russian name. The statement bounds the date range and
 * can add a time window, a lamp number and an OR group of the codes checked in the window's list.
 * It then orders and caps the rows. BuildEventStatement also hands back the corrected time box
 * texts for the window to show.
 */
#include "event_report.h"

#include <algorithm>
#include <cstdint>

#include "date_order.h"
#include "event_codes.h"
#include "report_sort.h"
#include "report_texts.h"
#include "time_filter.h"
#include "whole_number.h"

namespace orv::report {
namespace {

// Sub-item index of each shown field; sub-items 11 and 12 keep their blank.
enum EventSubItem : std::size_t {
    // kCode and kCodeText both come from the one KSOB field; each other entry takes one SELECT
    // field.
    kDate = 0,
    kTime,
    kTabNum,
    kCode,
    kCodeText,
    kStation,
    kSection,
    kTeam,
    kPersonnelNumber,
    kParameter1,
    kParameter2,
};

// Field index of each column of the SELECT.
enum EventField : unsigned {
    // FABNUM (4), NSP1 (6) and NSP2 (7) are selected but not shown.
    kFieldDate = 1,
    kFieldTime = 2,
    kFieldTabNum = 3,
    kFieldKsob = 5,
    kFieldStation = 8,
    kFieldSection = 9,
    kFieldTeam = 10,
    kFieldPersonnelNumber = 11,
    kFieldParameter1 = 12,
    kFieldParameter2 = 13,
};

// An index past the row's sub-items is ignored, so a row with fewer sub-items than this report
// uses fills only the ones it has.
void setSubItem(RowDraft& row, std::size_t index, std::string_view text) {
    if (index < row.subItems.size()) {
        row.subItems[index] = text;
    }
}

void setSubItem(RowDraft& row, std::size_t index, orv::Cell cell) {
    if (index < row.subItems.size()) {
        AssignCell(row.subItems[index], cell);
    }
}

}  // namespace

EventStatement BuildEventStatement(const EventFilter& filter, const QuoteEscaper& escape) {
    // Both boxes are corrected even when the time filter is off, so the window always shows
    // readable times.
    const TimeBoxValue start = ParseTimeBox(filter.startTime);
    const TimeBoxValue end = ParseTimeBox(filter.endTime);

    std::string sql =
        "SELECT DATA_ID, DATE, TIME, TABNUM, FABNUM, KSOB, NSP1, NSP2, ST, UCH, BRIG, WTBNUM, "
        "PARM1, PARM2  FROM event ";
    sql += " WHERE  DATE >= ";
    sql += DateLiteral(filter.startDate);
    sql += " and DATE <= ";
    sql += DateLiteral(filter.endDate);
    sql += " ";

    // For example, 22:00 to 06:00 has an end minute of 360, below the start's 1320, so the test
    // becomes TIME >= 22:00 or TIME <= 06:00; 08:00 to 17:00 joins with and.
    if (filter.checkTim) {
        sql += " and  ( TIME >= ";
        sql += start.literal;
        // A window that ends before it starts runs over midnight.
        sql += end.minuteOfDay < start.minuteOfDay ? " or " : " and ";
        sql += " TIME <= ";
        sql += end.literal;
        sql += " ) ";
    }

    if (filter.checkNum) {
        sql += " AND  tabnum=";
        sql += QuoteValue(filter.lampNumber, escape);
    }

    // Indices outside the list are dropped and duplicates removed, so each code appears once and
    // in list order.
    std::vector<int> items = filter.checkedItems;
    const auto& listItems = eventListItems();
    std::erase_if(items, [&](int index) {
        return index < 0 || static_cast<std::size_t>(index) >= listItems.size();
    });
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    if (!items.empty()) {
        sql += " AND  ( ";
        bool first = true;
        for (const int index : items) {
            sql += first ? " KSOB= " : "OR KSOB= ";
            // The list item's leading hexadecimal code becomes the decimal value stored in KSOB;
            // for example, item 3009 gives KSOB= 12297.
            sql += std::to_string(ParseEventCode(listItems[static_cast<std::size_t>(index)]));
            sql += " ";
            first = false;
        }
        sql += " ) ";
    }

    sql += DateTimeOrderClause(filter.sortInd, filter.radioSort == 1);
    sql += " LIMIT  50000 ;";

    return {std::move(sql), start.boxText, end.boxText};
}

const std::vector<ReportColumn>& eventReportColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"Дата", 70},
        {"Время", 90},
        {"Инд.номер", 80},
        {"Код ", 70},
        {"Событие", 200},
        {"Зар. СТ", 60},
        {"Участок", 60},
        {"Бригада", 60},
        {"Таб.номер", 60},
        {"Парам1", 60},
        {"Парам2", 60},
    });
    return columns;
}

void FillEventRow(const orv::StoredResult& result, RowDraft& row) {
    setSubItem(row, kDate, result.cell(kFieldDate));
    setSubItem(row, kTime, result.cell(kFieldTime));
    setSubItem(row, kTabNum, result.cell(kFieldTabNum));
    // A NULL KSOB leaves both code columns blank instead of showing code 0000.
    if (const orv::Cell ksob = result.cell(kFieldKsob)) {
        // Read as a signed whole number and used as an unsigned 32-bit code, so every value of the
        // unsigned column comes back as itself.
        const auto code = static_cast<std::uint32_t>(leadingWholeNumber(*ksob));
        // The formatted code is a temporary, so it is passed through row.keep. The name needs no
        // such step, because EventCodeText returns a string that lives to program end.
        setSubItem(row, kCode, row.keep(FormatEventCode(code)));
        setSubItem(row, kCodeText, std::string_view(EventCodeText(code)));
    } else {
        setSubItem(row, kCode, std::string_view());
        setSubItem(row, kCodeText, std::string_view());
    }
    setSubItem(row, kStation, result.cell(kFieldStation));
    setSubItem(row, kSection, result.cell(kFieldSection));
    setSubItem(row, kTeam, result.cell(kFieldTeam));
    setSubItem(row, kPersonnelNumber, result.cell(kFieldPersonnelNumber));
    setSubItem(row, kParameter1, result.cell(kFieldParameter1));
    setSubItem(row, kParameter2, result.cell(kFieldParameter2));
}

LoadResult LoadEventRows(orv::MysqlConnection* connection, std::string_view statement,
                         ReportTable& table) {
    return LoadReportRows(connection, statement, table, kEventFieldCount, FillEventRow);
}

}  // namespace orv::report
