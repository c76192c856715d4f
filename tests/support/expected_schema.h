#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"

// What orvbase must look like, written independently of the creation texts, so that a table
// created by any path (the creation texts, orv_admin, orv_patch) can be compared with it.
// A column reads "name type" plus " not null primary auto" or " unique" where they apply,
// for example "DATA_ID int not null primary auto", "TabNum char(6) unique".
namespace orv::test {

std::vector<std::string> expectedTableNames();
std::vector<std::string> expectedColumns(std::string_view table);

// The columns of a table of orvbase as the server describes them, in order, in the same form.
std::vector<std::string> describeColumns(MysqlConnection& connection, std::string_view table);

}  // namespace orv::test
