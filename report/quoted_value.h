#pragma once

#include <functional>
#include <string>
#include <string_view>

// Values typed by the user go into statements between double quotes. They are escaped, so that a
// quote in a lamp number or a name can never end the value and change the statement.
namespace orv::report {

// Escapes a value for use between quotes; the window passes the connection's own escaping
// (mysql_real_escape_string), which knows the connection's character set.
using QuoteEscaper = std::function<std::string(std::string_view)>;

// Escaping without a connection, as mysql_escape_string does it: a backslash before \ " ' and
// the bytes NUL, LF, CR and Ctrl-Z (written as \0, \n, \r and \Z). Windows-1251 is single-byte,
// so this equals the connection's escaping for every value we send.
std::string EscapeForQuotes(std::string_view value);

// The value escaped and framed by double quotes.
std::string QuoteValue(std::string_view value, const QuoteEscaper& escape = EscapeForQuotes);

}  // namespace orv::report
