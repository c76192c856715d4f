#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QDate>
#include <QDateTime>

#include <string>
#include <string_view>
#include <vector>

// What the fuzz targets share: reading typed values from the fuzzer's bytes and stopping with a
// readable report when a property does not hold (libFuzzer then keeps the input).
namespace orv::fuzz {

// Longest typed text a target makes; longer ones only slow the run and find nothing new.
inline constexpr std::size_t kMaxTypedLength = 300;

std::string consumeTyped(FuzzedDataProvider& input);

// A box that must hold a whole number: mostly one, blanks around it now and then, else any text.
std::string consumeNumberBox(FuzzedDataProvider& input);

// Any day a date picker can hold, and now and then the null date of an unset one.
QDate consumeDate(FuzzedDataProvider& input);

// A moment from year 1 to 9999, as a machine's clock can give.
QDateTime consumeMoment(FuzzedDataProvider& input);

[[noreturn]] void fail(std::string_view property, std::string_view details);

inline void require(bool holds, std::string_view property, std::string_view details = {}) {
    if (!holds) {
        fail(property, details);
    }
}

// What a date literal of the reports reads back as.
std::string dateValue(const QDate& date);

// The statement built from typed values has the structure of the one built from plain values.
void requireSameStructure(std::string_view built, std::string_view plain);

// The statement's string literals read back as exactly these values.
void requireStringLiterals(std::string_view statement, const std::vector<std::string>& expected);

}  // namespace orv::fuzz
