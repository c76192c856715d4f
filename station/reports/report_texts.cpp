/*
 * Converts UTF-8 literals to Windows-1251 through the cp1251 codec, throwing std::logic_error when
 * a character has no Windows-1251 code, and builds quoted title lines and column lists from the
 * converted texts.
 */
#include "report_texts.h"

#include <stdexcept>

#include "cp1251_codec.h"

namespace orv::report {

std::string Cp1251Text(std::string_view utf8) {
    std::optional<std::string> bytes = cp1251::fromUtf8(utf8);
    if (!bytes) {
        throw std::logic_error("report text not representable in Windows-1251: " +
                               std::string(utf8));
    }
    return *std::move(bytes);
}

std::string QuotedTitleLine(std::string_view utf8) {
    return "\"" + Cp1251Text(utf8) + "\"";
}

std::vector<ReportColumn> ReportColumnsFromUtf8(std::initializer_list<Utf8Column> columns) {
    std::vector<ReportColumn> converted;
    converted.reserve(columns.size());
    for (const Utf8Column& column : columns) {
        converted.push_back({Cp1251Text(column.caption), column.width});
    }
    return converted;
}

}  // namespace orv::report
