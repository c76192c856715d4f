#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"

// The floor under every report: the client library alone sending a statement, storing its whole
// result and stepping through every row, with nothing done to the rows.
namespace orv::bench {

// Query, store, fetch every row, free; returns the number of rows. A server error throws
// std::runtime_error with the server's text.
std::uint64_t BareFetch(MysqlConnection& connection, std::string_view statement);

// What a statement's result holds: its rows and the bytes of all its field texts (NULL as none).
struct ResultTexts {
    std::uint64_t rows = 0;
    std::uint64_t textBytes = 0;
};
ResultTexts MeasureResultTexts(MysqlConnection& connection, std::string_view statement);

// The texts of one field of every row, NULL as an empty text, in delivery order.
std::vector<std::string> BareFieldTexts(MysqlConnection& connection, std::string_view statement,
                                        unsigned field);

// A statement whose result is one whole number (a COUNT, a MIN), as text.
std::string SingleValue(MysqlConnection& connection, std::string_view statement);

}  // namespace orv::bench
