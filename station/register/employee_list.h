#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"
#include "report_table.h"
#include "row_loader.h"

// The register's list: its fifteen columns and the rows of `worker` read into them.
namespace orv::admin {

// Over this many employees of one station the register warns.
inline constexpr std::size_t kStationEmployeeLimit = 54;

// Columns 1 onwards, after "N": captions in Windows-1251 and widths in pixels.
const std::vector<ReportColumn>& employeeColumns();

// Appends a row per result row of EmployeeListStatement, in the server's order: the caption is
// DATA_ID, the sub-items TABNUM, DATE, TIME and the other fields in their order; NULL is empty.
LoadResult LoadEmployeeRows(MysqlConnection& connection, std::string_view statement,
                            ReportTable& table);

}  // namespace orv::admin
