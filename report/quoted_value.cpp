/*
 * Escapes a byte string one byte at a time for use between quotes and frames it in double quotes.
 * A caller-given escaper is used instead when one is supplied.
 */
#include "quoted_value.h"

namespace orv::report {

std::string EscapeForQuotes(std::string_view value) {
    std::string escaped;
    // Eight spare bytes let a few escapes fit before the string must grow.
    escaped.reserve(value.size() + 8);
    for (const char c : value) {
        switch (c) {
            case '\0':
                escaped += "\\0";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\x1a':
                escaped += "\\Z";
                break;
            case '\\':
            case '\'':
            case '"':
                escaped += '\\';
                escaped += c;
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string QuoteValue(std::string_view value, const QuoteEscaper& escape) {
    // An empty escaper function falls back to EscapeForQuotes.
    return "\"" + (escape ? escape(value) : EscapeForQuotes(value)) + "\"";
}

}  // namespace orv::report
