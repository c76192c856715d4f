/*
 * Quotes a value escaped by the given escaper, or by escapeForQuotes when that is empty.
 */
#include "quoted_value.h"

namespace orv {

std::string QuoteValue(std::string_view value, const QuoteEscaper& escape) {
    return "\"" + (escape ? escape(value) : escapeForQuotes(value)) + "\"";
}

}  // namespace orv
