/*
 * Builds the removed-lamps statement, reduces its streamed event rows to one entry per lamp, lists
 * the lamps whose kept event is the removal, and fills employee columns of those rows.
 * LoadLampEvents fills a LampTable through PutLampEvent, which keeps each lamp at the index where
 * it first appeared and overwrites it with each later event, so the kept event is the last one
 * delivered. ListRemovedLamps turns that table into report rows, and FillEmployees matches
 * employee result rows against one key column of those rows through a ListRowIndex built once per
 * search.
 */
#include "removed_lamps.h"

#include "employee_report.h"
#include "report_texts.h"
#include "time_filter.h"

namespace orv::report {
namespace {

// Result fields of the lamp statement and of the employee statement.
enum LampField : unsigned { kLampDate = 1, kLampTime, kLampTabNum, kLampKsob, kLampWtbNum };
// Field numbers in the employee result row: TABNUM is matched against the individual number
// column, WTBNUM against the personnel number column.
enum WorkerField : unsigned { kWorkerTabNum = 3, kWorkerWtbNum = 11 };

constexpr std::size_t kListedSubItems = kRemovedLampsColumnCount - 1;

// Being inside a window from (A, a) to (B, b): the date strictly between, or on the first day at
// or after a, or on the last day at or before b. It follows the opening parentheses of its part.
std::string insideWindow(const std::string& fromDate, const std::string& fromTime,
                         const std::string& toDate, const std::string& toTime) {
    // The trailing extra parenthesis closes the group the caller opened before the call. Example:
    // from day A 08:00 to day A+2 17:00 takes all of day A+1, day A from 08:00 and day A+2 up to
    // 17:00.
    return "( DATE > " + fromDate + " and DATE < " + toDate + " ) " + " or ( DATE=   " + fromDate +
           " and TIME>=" + fromTime + " ) " + " or ( DATE=   " + toDate + " and TIME<=" + toTime +
           " )" + ") ";
}

}  // namespace

RemovedLampsStatement BuildRemovedLampsStatement(const RemovedLampsFilter& filter) {
    const TimeBoxValue from = ParseTimeBox(filter.fromTime);
    const TimeBoxValue to = ParseTimeBox(filter.toTime);
    const TimeBoxValue until = ParseTimeBox(filter.untilTime);
    const std::string fromDate = DateLiteral(filter.removedFrom);
    const std::string toDate = DateLiteral(filter.removedTo);
    const std::string untilDate = DateLiteral(filter.putBackUntil);

    std::string sql = "SELECT DATA_ID, DATE, TIME, TABNUM,  KSOB, WTBNUM,  ST   FROM event";
    sql += " WHERE ( (  " + insideWindow(fromDate, from.literal, toDate, to.literal);
    sql += " and KSOB =12297  ) ";
    // The put-back part starts where the removal window starts, so put-backs on either side of a
    // removal are selected; the per-lamp reduction keeps whichever arrives last.
    sql += "  OR ((" + insideWindow(fromDate, from.literal, untilDate, until.literal);
    sql += " and( (KSOB =12289) or (KSOB =12304) or (KSOB =12305)   ) ) ";
    sql += ";";
    return {std::move(sql), from.boxText, to.boxText, until.boxText};
}

void LampTable::Clear() {
    entries_.clear();
    indexOfLamp_.clear();
}

void LampTable::PutLampEvent(std::string_view date, std::string_view time, std::string_view tabNum,
                             std::string_view ksob, std::string_view wtbNum) {
    // A new lamp gets the next free index, because the map entry is made before emplace_back adds
    // the entry. Example: events X removal, Y, X put-back leave X at 0 holding the put-back and Y
    // at 1.
    std::size_t index = entries_.size();
    if (const auto found = indexOfLamp_.find(tabNum); found != indexOfLamp_.end()) {
        index = found->second;
    } else {
        indexOfLamp_.emplace(tabNum, index);
        entries_.emplace_back();
    }
    Entry& entry = entries_[index];
    entry.tabNum.assign(tabNum);
    entry.wtbNum.assign(wtbNum);
    entry.date.assign(date);
    entry.time.assign(time);
    entry.ksob.assign(ksob);
}

LoadResult LoadLampEvents(orv::MysqlConnection* connection, std::string_view statement,
                          LampTable& lamps) {
    // Cleared before the query so that a missing connection or a failed statement leaves an empty
    // table.
    lamps.Clear();
    LoadResult loaded;
    // Streamed: a whole period brings hundreds of thousands of events, of which the table keeps
    // one per lamp.
    StreamReportRows(
        connection, statement, loaded,
        [&](const orv::StoredResult& result) {
            // A NULL cell enters as empty text, so events with a NULL TABNUM all share one entry
            // under the empty key.
            const auto cell = [&result](unsigned field) { return result.cell(field).value_or(""); };
            lamps.PutLampEvent(cell(kLampDate), cell(kLampTime), cell(kLampTabNum), cell(kLampKsob),
                               cell(kLampWtbNum));
            ++loaded.rowsAppended;
        },
        [&] {
            lamps.Clear();
            loaded.rowsAppended = 0;
        });
    return loaded;
}

std::size_t ListRemovedLamps(const LampTable& lamps, ReportTable& table) {
    std::size_t listed = 0;
    for (std::size_t i = 0; i < lamps.LampCount(); ++i) {
        const LampTable::Entry& lamp = lamps.entry(i);
        // Exact text comparison: only a KSOB cell reading exactly the removal code lists the lamp.
        if (lamp.ksob != kRemovalCode) {
            continue;
        }
        // Twelve slots, four given; the other eight are empty views, which become the empty texts
        // of column 5 and the employee columns.
        const std::string_view subItems[kListedSubItems] = {lamp.date, lamp.time, lamp.tabNum,
                                                            lamp.wtbNum};
        // The caption is the lamp table index, not a running count, so skipped lamps leave gaps in
        // the numbering.
        table.rows.push_back({std::to_string(i), CellTexts(subItems)});
        ++listed;
    }
    return listed;
}

const std::vector<ReportColumn>& removedLampsColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"Дата", 70},
        {"Время", 90},
        {"Инд.номер", 80},
        {"Таб.номер", 70},
        {"", 20},
        {"", 90},
        {"", 80},
        {"", 90},
        {"", 80},
        {"", 70},
        {"", 70},
        {"", 200},
    });
    return columns;
}

const std::vector<std::string>& employeeColumnCaptions() {
    // Same order as kEmployeeFields in FillEmployees, so caption k names the field written into
    // column 6 + k.
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> converted;
        for (const char* caption : {"Фамилия", "Имя", "Отчество", "Раб.телефон", "Ном.поиска",
                                    "Ном.опов.", "Коментарий"}) {
            converted.push_back(Cp1251Text(caption));
        }
        return converted;
    }();
    return captions;
}

std::string removedLampsTitleLine() {
    return QuotedTitleLine("Снятые светильники");
}

bool HoldsRemovedLampsReport(std::string_view reportName, const ReportTable& table) {
    // FillEmployees writes into columns 6 to 12 by row index, so every row must carry all twelve
    // sub-items.
    if (reportName != kRemovedLampsReportName || table.columns.size() != kRemovedLampsColumnCount) {
        return false;
    }
    for (const ReportRow& row : table.rows) {
        if (row.subItems.size() != kListedSubItems) {
            return false;
        }
    }
    return true;
}

ListRowIndex::ListRowIndex(const ReportTable& table, int column) {
    firstRow_.reserve(table.rows.size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        // A row without a number (a NULL shows as the empty text) belongs to no one.
        if (const std::string_view key = ReportTable::cellText(table.rows[i], column);
            !key.empty()) {
            // try_emplace keeps the first row for a repeated key: rows 2 and 7 holding the same
            // number map to 2.
            firstRow_.try_emplace(std::string(key), static_cast<int>(i));
        }
    }
}

int ListRowIndex::FindListRow(std::string_view text) const {
    if (text.empty()) {
        return -1;
    }
    const auto found = firstRow_.find(text);
    return found == firstRow_.end() ? -1 : found->second;
}

std::string employeeSearchStatement() {
    return std::string(kWorkerSelect) + ";";
}

LoadResult FillEmployees(orv::MysqlConnection* connection, std::string_view statement,
                         EmployeeSearch search, ReportTable& table) {
    LoadResult loaded;
    // Nothing comes back without a connection or on an error; loaded then already carries the
    // outcome and no row is touched.
    std::optional<orv::StoredResult> result = RunReportStatement(connection, statement, loaded);
    if (!result) {
        return loaded;
    }
    const bool byIndividualNumber = search == EmployeeSearch::ByIndividualNumber;
    // Built once per search, in the rows' current order; the search changes no key column.
    const ListRowIndex rows(table,
                            byIndividualNumber ? kIndividualNumberColumn : kPersonnelNumberColumn);
    // FAMILE, NAME, PATRON, WTEL, NUMFIND, NUMCALL, COMMENT into columns 6 to 12.
    static constexpr unsigned kEmployeeFields[] = {4, 5, 6, 10, 12, 13, 14};
    while (result->next()) {
        const int found = rows.FindListRow(
            result->cell(byIndividualNumber ? kWorkerTabNum : kWorkerWtbNum).value_or(""));
        if (found < 0) {
            continue;
        }
        // The offset kFirstEmployeeColumn - 1 is the sub-item index of column 6, since sub-item 0
        // is column 1.
        AssignFields(*result, table.rows[static_cast<std::size_t>(found)], kEmployeeFields,
                     kFirstEmployeeColumn - 1);
        // Counts matching employees, not distinct rows: two employees with the same number both
        // count, and the later one's texts stay.
        ++loaded.rowsAppended;
    }
    return loaded;
}

}  // namespace orv::report
