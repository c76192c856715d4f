#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Whole numbers read from typed or stored texts the way the C library reads "%d": white space,
// an optional sign, digits. Values beyond 64 bits saturate instead of overflowing.
namespace orv {

struct ScannedNumber {
    std::int64_t value = 0;
    std::size_t end = 0;  // where reading stopped
    bool hasDigits = false;
};

// Reads from `from` on; without digits the value is 0 and `end` stays at `from`.
ScannedNumber scanWholeNumber(std::string_view text, std::size_t from = 0);

// The leading number of a text, 0 when it has none ("12abc" is 12, "abc" is 0).
inline std::int64_t leadingWholeNumber(std::string_view text) {
    return scanWholeNumber(text).value;
}

// A text that is a whole number and nothing else, blanks around it allowed, within int range:
// what may go into a statement unquoted. Nothing for anything else ("1 OR 1=1", "", "1.5").
std::optional<int> parseWholeNumber(std::string_view text);

}  // namespace orv
