#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The tables of orvbase as orv_admin creates them, in the order in which it creates them.
namespace orv::schema {

inline constexpr std::string_view kDatabaseName = "orvbase";
inline constexpr std::string_view kCreateDatabaseStatement = "CREATE DATABASE orvbase;";
inline constexpr std::string_view kCreateTablePrefix = "CREATE TABLE ";
inline constexpr std::size_t kTableCount = 11;

struct TableStep {
    std::string_view table;     // the name the table is created with
    std::string_view text;      // what follows "CREATE TABLE "
    std::string_view errorTag;  // tags this step's lines in the error window
};

const std::array<TableStep, kTableCount>& tableSteps();
std::string createTableStatement(const TableStep& step);
// Nothing for a name that is not one of the eleven (compared exactly).
const TableStep* findTableStep(std::string_view table);

}  // namespace orv::schema
