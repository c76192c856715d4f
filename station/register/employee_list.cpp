#include "employee_list.h"

#include <array>
#include <utility>

#include "cp1251_codec.h"

namespace orv::admin {
namespace {

// The statement's fields in the order of the sub-items: TABNUM first, then DATE and TIME.
constexpr std::array<unsigned, 14> kSubItemFields = {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

}  // namespace

const std::vector<ReportColumn>& employeeColumns() {
    static const std::vector<ReportColumn> columns = [] {
        const std::pair<const char*, int> declared[] = {
            {"Инд.номер", 70}, {"Дата", 90},         {"Время", 80},     {"Фамилия", 70},
            {"Имя", 60},       {"Отчество", 60},     {"Зар.ст.", 50},   {"Участок", 50},
            {"Бригада", 50},   {"Раб.телефон", 100}, {"Таб.номер", 50}, {"Ном.поиска", 80},
            {"Ном.опов.", 80}, {"Коментарий", 100},
        };
        std::vector<ReportColumn> converted;
        for (const auto& [utf8, width] : declared) {
            // Throws at the first use if a caption ever stops fitting Windows-1251.
            converted.push_back({cp1251::fromUtf8(utf8).value(), width});
        }
        return converted;
    }();
    return columns;
}

LoadResult LoadEmployeeRows(MysqlConnection& connection, std::string_view statement,
                            ReportTable& table) {
    return LoadReportRows(&connection, statement, table, kSubItemFields.size() + 1,
                          [](const StoredResult& result, RowDraft& row) {
                              AssignFields(result, row, kSubItemFields);
                          });
}

}  // namespace orv::admin
