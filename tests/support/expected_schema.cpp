/*
 * Holds a hand-written description of orvbase and turns both it and the server's own description
 * into lists of comparable column strings. expectedColumns splits a table's "name type" list into
 * columns. It marks the first column as the auto-increment primary key and, for the tables in
 * kUniqueLampTables, the fourth column as unique. describeColumns builds the same string form from
 * information_schema.COLUMNS, so a test can compare the two lists element by element.
 */
#include "expected_schema.h"

#include <gtest/gtest.h>

#include <utility>

namespace orv::test {
namespace {

// One table's name and its columns, in creation order.
struct ExpectedTable {
    std::string_view name;
    std::string_view columns;  // "name type" pairs separated by ", "
};

// AccumDIS and BattDISREP: a capacity test.
constexpr std::string_view kCapacityTestColumns =
    "DATA_ID int, Date date, Time time, TabNum char(6), FabNum bigint unsigned, IDIS int "
    "unsigned, TDIS int unsigned, Cacc int unsigned, Cet int unsigned, Proc int, Tip int, ST int, "
    "Uch int, Brig int, FRAZ int, VREAL int, IREAL int, NUMBATT int";
// AccumCH and BATTCHREP: a charge.
constexpr std::string_view kChargeColumns =
    "DATA_ID int, Date date, Time time, TabNum char(6), FabNum bigint unsigned, KZR int unsigned, "
    "KZRB int unsigned, Tip int, ST int, Uch int, Brig int, FZAR int, VREAL int, IREAL int, V2Z "
    "int, I2Z int, NUMBATT int";
// BATTPARM and BATTLOG: a charging parameter set.
constexpr std::string_view kParameterSetColumns =
    "DATA_ID int, Date date, Time time, TabNum char(6), Tip int, CELL int, CNOM int unsigned, "
    "VNOM int unsigned, IDISD int unsigned, VMIND int unsigned, ICH1 int unsigned, VMAXCH1 int "
    "unsigned, TIMCH1 int unsigned, ICH2 int unsigned, VMAXCH2 int unsigned, TIMCH2 int unsigned, "
    "ICHPOD int unsigned, VMAXCHPOD int unsigned, IDISCNT int unsigned, VMINCNT int unsigned, "
    "DELTA int unsigned, IMINCH int unsigned, PFLAG int, ST int, Uch int, Brig int, IDBATT int "
    "unsigned, RR1 int, COMMENT varchar(32)";

// Tables that share a layout reuse one column list. This order is the order expectedTableNames
// returns.
const std::vector<ExpectedTable> kExpectedTables = {
    {"worker",
     "DATA_ID int, Date date, Time time, TabNum char(6), Famile char(20), Name char(20), Patron "
     "char(20), ST int, Uch int, Brig int, WTEL char(12), WTBNUM int, NUMFIND char(16), NUMCALL "
     "char(16), COMMENT char(200)"},
    {"event",
     "DATA_ID int unsigned, Date date, Time time, TabNum char(6), FabNum bigint unsigned, KSOB int "
     "unsigned, NSP1 int unsigned, NSP2 int unsigned, PSTAT int unsigned, PARM1 int, PARM2 int, FL "
     "int unsigned, ST int, Uch int, Brig int, WTBNUM int"},
    {"statcell",
     "DATA_ID int unsigned, Date date, Time time, IndNum char(6), FabNum bigint unsigned, UPW int, "
     "UZR int, U5V int, GR int, UPWMIN int, UPWMAX int, UZRMIN int, UZRMAX int, U5VMIN int, U5VMAX "
     "int, GRMIN int, GRMAX int, FLN int"},
    {"AccumDIS", kCapacityTestColumns},
    {"BattDISREP", kCapacityTestColumns},
    {"AccumCH", kChargeColumns},
    {"BATTCHREP", kChargeColumns},
    {"BATTPARM", kParameterSetColumns},
    {"BATTLOG", kParameterSetColumns},
    {"SMENABATT",
     "DATA_ID int, Date date, Time time, TabNum char(6), Tip int, CELL int, CNOM int unsigned, "
     "VNOM int unsigned, ST int, Uch int, Brig int, IDBATT int unsigned, RR int"},
    {"BattALL",
     "DATA_ID int, Date date, Time time, TabNum char(6), DATESMB date, TIMESMB time, KZR int "
     "unsigned, KZRB int unsigned, IDIS int unsigned, TDIS int unsigned, Cacc int unsigned, Cet "
     "int unsigned, Proc int, Tip int, ST int, Uch int, Brig int, NUMBATT int"},
};

// In each of these tables the fourth column, TabNum, carries a unique key.
const std::vector<std::string_view> kUniqueLampTables = {"BattDISREP", "BATTCHREP", "BATTPARM",
                                                         "SMENABATT", "BattALL"};

bool hasUniqueLampNumber(std::string_view table) {
    for (std::string_view name : kUniqueLampTables) {
        if (name == table) {
            return true;
        }
    }
    return false;
}

// Splits only on a comma followed by a space. For example, "a int, b int unsigned" gives ["a int",
// "b int unsigned"]. An empty text gives no parts.
std::vector<std::string> splitColumns(std::string_view columns) {
    std::vector<std::string> parts;
    while (!columns.empty()) {
        const auto comma = columns.find(", ");
        parts.emplace_back(columns.substr(0, comma));
        // When no separator is left, the remainder was the last part and the loop ends.
        columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 2);
    }
    return parts;
}

// A NULL cell reads as empty text.
std::string text(const Cell& cell) {
    return cell ? std::string(*cell) : std::string();
}

}  // namespace

std::vector<std::string> expectedTableNames() {
    std::vector<std::string> names;
    for (const ExpectedTable& table : kExpectedTables) {
        names.emplace_back(table.name);
    }
    return names;
}

// For BATTPARM, the first entry becomes "DATA_ID int not null primary auto" and the fourth becomes
// "TabNum char(6) unique". A table that is not listed adds a test failure and gets no columns.
std::vector<std::string> expectedColumns(std::string_view table) {
    for (const ExpectedTable& expected : kExpectedTables) {
        if (expected.name != table) {
            continue;
        }
        std::vector<std::string> columns = splitColumns(expected.columns);
        // Every listed table has at least four columns, so front() and at(3) are in range.
        columns.front() += " not null primary auto";
        if (hasUniqueLampNumber(table)) {
            columns.at(3) += " unique";
        }
        return columns;
    }
    ADD_FAILURE() << "no expectation for table " << table;
    return {};
}

std::vector<std::string> describeColumns(MysqlConnection& connection, std::string_view table) {
    // The selected columns are, in order: name, type, maximum length, unsigned as 1 or 0,
    // nullability, key and extra. The schema is named in the text itself, so the connection's
    // default database does not matter.
    const std::string statement =
        "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, COLUMN_TYPE LIKE '%unsigned%', "
        "IS_NULLABLE, COLUMN_KEY, EXTRA FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = 'orvbase' AND TABLE_NAME = '" +
        connection.escape(table) + "' ORDER BY ORDINAL_POSITION";
    std::optional<StoredResult> result = connection.query(statement);
    if (!result) {
        ADD_FAILURE() << connection.errorText();
        return {};
    }
    std::vector<std::string> columns;
    while (result->next()) {
        std::string column = text(result->cell(0)) + " " + text(result->cell(1));
        // A width is added only when the length is not NULL. In MySQL that is the case for
        // character types, so an int column stays "int" while TabNum becomes "TabNum char(6)".
        if (result->cell(2)) {
            column += "(" + text(result->cell(2)) + ")";
        }
        if (text(result->cell(3)) == "1") {
            column += " unsigned";
        }
        // The suffixes are appended in the fixed order not null, primary, auto, unique, the same
        // order expectedColumns writes them in. A primary key column is also reported NOT NULL by
        // the server, which gives "not null primary auto".
        if (text(result->cell(4)) == "NO") {
            column += " not null";
        }
        const std::string key = text(result->cell(5));
        if (key == "PRI") {
            column += " primary";
        }
        // Matched as a substring of EXTRA rather than compared whole.
        if (text(result->cell(6)).find("auto_increment") != std::string::npos) {
            column += " auto";
        }
        if (key == "UNI") {
            column += " unique";
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace orv::test
