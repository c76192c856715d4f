#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "mysql_connection.h"

// Values typed by the user go into statements between double quotes. They are escaped, so that a
// quote in a lamp number or a name can never end the value and change the statement.
namespace orv {

// Escapes a value for use between quotes; windows pass the connection's own escaping
// (mysql_real_escape_string), which knows the connection's character set.
using QuoteEscaper = std::function<std::string(std::string_view)>;

// The value escaped and framed by double quotes.
std::string QuoteValue(std::string_view value, const QuoteEscaper& escape = escapeForQuotes);

}  // namespace orv
