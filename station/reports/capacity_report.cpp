/*
 * Builds the battery capacity report's SELECT from the window's filter and turns each fetched row
 * into the table's sub-items. The statement picks its source table by checkLast, bounds DATE
 * inclusively at both ends and optionally narrows to one quoted lamp number. It then appends the
 * shared date/time ordering and a row cap. The loader hands each fetched row to FillCapacityRow.
 */
#include "capacity_report.h"

#include "date_order.h"
#include "report_texts.h"
#include "time_filter.h"

namespace orv::report {

std::string BuildCapacityStatement(const CapacityFilter& filter, const QuoteEscaper& escape) {
    std::string sql =
        "SELECT DATA_ID, DATE, TIME, TABNUM, FABNUM, IDIS, TDIS, CACC, CET,PROC, TIP, ST, UCH, "
        "BRIG   FROM ";
    sql += filter.checkLast ? "battdisrep " : "accumdis ";
    sql += " WHERE DATE >= ";
    sql += DateLiteral(filter.startDate);
    sql += " and DATE <= ";
    sql += DateLiteral(filter.endDate);
    // The trailing blank keeps the optional tabnum condition apart from the end date literal.
    sql += " ";
    if (!filter.checkAll) {
        sql += "and tabnum=";
        sql += QuoteValue(filter.lampNumber, escape);
    }
    sql += DateTimeOrderClause(filter.sortInd, filter.radioSort == 1);
    sql += " LIMIT  50000;";
    return sql;
}

const std::vector<ReportColumn>& capacityReportColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"Дата", 70},
        {"Время", 90},
        {"Инд.номер", 80},
        {"Ток разряда ", 70},
        {"Длит.разряда", 70},
        {"Измер.емкость", 70},
        {"Ном.емкость", 70},
        {"Относ.емкость %", 70},
        {"Зар. СТ", 60},
        {"Участок", 60},
        {"Бригада", 60},
    });
    return columns;
}

std::string capacityTitleLine() {
    return QuotedTitleLine("Ёмкость батарей");
}

void FillCapacityRow(const orv::StoredResult& result, RowDraft& row) {
    // DATE, TIME, TABNUM, then IDIS to PROC past FABNUM, then ST, UCH, BRIG past TIP.
    static constexpr unsigned kShownFields[] = {1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13};
    AssignFields(result, row, kShownFields);
}

LoadResult LoadCaccRows(orv::MysqlConnection* connection, std::string_view statement,
                        ReportTable& table) {
    // Passes this report's field count and row filler to the shared loader.
    return LoadReportRows(connection, statement, table, kCapacityFieldCount, FillCapacityRow);
}

}  // namespace orv::report
