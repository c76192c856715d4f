/*
 * Shared helpers for the statement fuzzers. The consume functions turn fuzzer bytes into typed
 * texts, number boxes, dates and moments. dateValue gives the form a date takes among the literals
 * read back. requireSameStructure and requireStringLiterals state the two properties every
 * statement must keep, comparing token structure and string literals and calling fail, which
 * prints readable details and aborts so the fuzzer records the input.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "statement_structure.h"
#include "time_filter.h"

namespace orv::fuzz {
namespace {

// Texts in the reports are Windows-1251 bytes: shown with their codes so that the report
// survives any terminal.
std::string printable(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so `\x..` in the output always means a byte code: byte
        // 0xc0 shows as "\xc0" and a backslash as "\x5c".
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            shown += code;
        }
    }
    return shown;
}

std::string listed(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) {
        text += "  [" + printable(value) + "]\n";
    }
    return text;
}

}  // namespace

std::string consumeTyped(FuzzedDataProvider& input) {
    return input.ConsumeRandomLengthString(kMaxTypedLength);
}

std::string consumeNumberBox(FuzzedDataProvider& input) {
    // One draw in four is free text. Otherwise an int is framed by blanks, e.g. " -12\t", to test
    // that surrounding whitespace is tolerated.
    if (input.ConsumeIntegralInRange(0, 3) == 0) {
        return consumeTyped(input);
    }
    const std::string blanks[] = {"", " ", "\t", "  \n"};
    return input.PickValueInArray(blanks) + std::to_string(input.ConsumeIntegral<int>()) +
           input.PickValueInArray(blanks);
}

QDate consumeDate(FuzzedDataProvider& input) {
    // One draw in 16 gives a null QDate.
    if (input.ConsumeIntegralInRange(0, 15) == 0) {
        return {};
    }
    // Years 1 to 9999 and a little beyond on either side, where the date literals change width.
    const qint64 first = QDate(1, 1, 1).toJulianDay();
    const qint64 last = QDate(9999, 12, 31).toJulianDay();
    // The ±400 days extend past years 1 and 9999.
    return QDate::fromJulianDay(input.ConsumeIntegralInRange(first - 400, last + 400));
}

QDateTime consumeMoment(FuzzedDataProvider& input) {
    const QDate day = QDate::fromJulianDay(input.ConsumeIntegralInRange(
        QDate(1, 1, 1).toJulianDay(), QDate(9999, 12, 31).toJulianDay()));
    // 86399999 is the last millisecond of a day, so any time of day can occur.
    const QTime time = QTime::fromMSecsSinceStartOfDay(input.ConsumeIntegralInRange(0, 86399999));
    return QDateTime(day, time);
}

std::string dateValue(const QDate& date) {
    const std::string literal = report::DateLiteral(date);
    // Drops the literal's first and last characters, so the value compares directly with what
    // stringLiterals reads back from a statement.
    return literal.substr(1, literal.size() - 2);
}

void fail(std::string_view property, std::string_view details) {
    // The views are not null-terminated, so their lengths go through %.*s. abort makes libFuzzer
    // report a crash and keep the input.
    std::fprintf(stderr, "\nProperty broken: %.*s\n%.*s\n", static_cast<int>(property.size()),
                 property.data(), static_cast<int>(details.size()), details.data());
    std::abort();
}

void requireSameStructure(std::string_view built, std::string_view plain) {
    const std::vector<Token> typed = statementStructure(built);
    const std::vector<Token> reference = statementStructure(plain);
    if (typed != reference) {
        fail("the statement's structure does not depend on the typed values",
             "typed:\n  " + printable(built) + "\nplain:\n  " + printable(plain) +
                 "\nstructure typed:\n" + describeStructure(typed) + "structure plain:\n" +
                 describeStructure(reference));
    }
}

void requireStringLiterals(std::string_view statement, const std::vector<std::string>& expected) {
    const std::vector<std::string> read = stringLiterals(statement);
    if (read != expected) {
        fail("the typed values reach the server exactly as typed",
             "statement:\n  " + printable(statement) + "\nread back:\n" + listed(read) +
                 "typed:\n" + listed(expected));
    }
}

}  // namespace orv::fuzz
