/*
 * Builds the employee register's SELECT from up to six checked filters and maps each fetched row
 * straight onto the table. Quoted filters are escaped, the four numeric ones are re-printed from
 * their parsed value, and all conditions are joined with AND. The first numeric filter that fails
 * to parse stops the build and is returned instead of a statement.
 */
#include "employee_report.h"

#include "report_texts.h"
#include "whole_number.h"

namespace orv::report {
namespace {

// A numeric filter as the loop below sees it; typed refers into the caller's EmployeeFilter, so an
// entry must not outlive that filter.
struct UnquotedFilter {
    bool checked;
    const std::string& typed;
    const char* column;
    std::string_view caption;
};

}  // namespace

std::variant<std::string, NotAWholeNumber> BuildEmployeeStatement(const EmployeeFilter& filter,
                                                                  const QuoteEscaper& escape) {
    std::vector<std::string> conditions;
    if (filter.checkIndn) {
        conditions.push_back("TabNum=" + QuoteValue(filter.individualNumber, escape));
    }
    if (filter.checkFam) {
        conditions.push_back("Famile=" + QuoteValue(filter.surname, escape));
    }
    // This order decides which failing filter is reported: a bad section is named even when the
    // team is also bad.
    const UnquotedFilter unquoted[] = {
        {filter.checkUc, filter.section, "Uch=", "Участок"},
        {filter.checkBr, filter.team, "Brig=", "Бригада"},
        {filter.checkSt, filter.station, "ST=", "Зар.ст"},
        {filter.checkWnom, filter.personnelNumber, "WTBNUM=", "Таб.номер"},
    };
    for (const UnquotedFilter& f : unquoted) {
        if (!f.checked) {
            continue;
        }
        const std::optional<int> number = parseWholeNumber(f.typed);
        if (!number) {
            return NotAWholeNumber{f.caption, f.typed};
        }
        conditions.push_back(f.column + std::to_string(*number));
    }

    // With no filter checked the statement reads the whole register; kWorkerSelect ends in blanks,
    // so WHERE stays separated from the table name.
    std::string sql(kWorkerSelect);
    if (!conditions.empty()) {
        sql += " WHERE ";
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            sql += i == 0 ? "" : " AND ";
            sql += conditions[i];
        }
    }
    sql += ";";
    return sql;
}

const std::vector<ReportColumn>& employeeReportColumns() {
    static const std::vector<ReportColumn> columns = ReportColumnsFromUtf8({
        {"Дата", 70},
        {"Время", 90},
        {"Инд.номер", 80},
        {"Фамилия", 70},
        {"Имя", 60},
        {"Отчество", 60},
        {"Зар.ст.", 50},
        {"Участок", 50},
        {"Бригада", 50},
        {"Раб.телефон", 100},
        {"Таб.номер", 50},
        {"Ном.поиска", 80},
        {"Ном.опов.", 80},
        {"Коментарий", 100},
    });
    return columns;
}

std::string employeeTitleLine() {
    return QuotedTitleLine("Сотрудники");
}

void FillEmployeeRow(const orv::StoredResult& result, RowDraft& row) {
    // Index 0 is DATA_ID, which is not shown.
    static constexpr unsigned kShownFields[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    AssignFields(result, row, kShownFields);
}

LoadResult LoadWorkRows(orv::MysqlConnection* connection, std::string_view statement,
                        ReportTable& table) {
    return LoadReportRows(connection, statement, table, kEmployeeFieldCount, FillEmployeeRow);
}

}  // namespace orv::report
