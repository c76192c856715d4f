/*
 * Scans blanks, a sign and a run of digits as %d does, accumulating the value as a negative number
 * so the int64 minimum fits, and saturates on overflow. parseWholeNumber accepts the scan only
 * when digits were found, the value fits in int and nothing but blanks follows.
 */
#include "whole_number.h"

#include <limits>

namespace orv {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

ScannedNumber scanWholeNumber(std::string_view text, std::size_t from) {
    ScannedNumber scanned;
    scanned.end = from;
    std::size_t i = from;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A sign or blanks with no digit after them leave end at from, as if nothing had been read.
    if (i >= text.size() || !isDigit(text[i])) {
        return scanned;
    }
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // (kMin + digit) / 10 is the smallest value that can still take this digit; below it the
        // next step would pass kMin, so any further digits are only consumed.
        if (saturated || value < (kMin + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    scanned.hasDigits = true;
    scanned.end = i;
    if (saturated) {
        scanned.value = negative ? kMin : kMax;
    } else if (negative) {
        scanned.value = value;
    } else {
        // Negating kMin would overflow, so "9223372036854775808", which accumulates exactly to
        // kMin, reads as kMax.
        scanned.value = value == kMin ? kMax : -value;
    }
    return scanned;
}

std::optional<int> parseWholeNumber(std::string_view text) {
    const ScannedNumber scanned = scanWholeNumber(text);
    if (!scanned.hasDigits || scanned.value < std::numeric_limits<int>::min() ||
        scanned.value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    for (std::size_t i = scanned.end; i < text.size(); ++i) {
        if (!isBlank(text[i])) {
            return std::nullopt;
        }
    }
    return static_cast<int>(scanned.value);
}

}  // namespace orv
