#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The codes that the station's server writes into event.KSOB. Users see a code in its
// four-hexadecimal-digit form (3009) while the database holds the decimal value (12297).
namespace orv::report {

// The Russian text of a code (Windows-1251), trailing and double blanks kept; an empty text for a
// code the station does not use.
const std::string& EventCodeText(std::uint32_t code);

// The code as upper-case hexadecimal of at least four digits ("%4.4X"): 65536 gives "10000".
std::string FormatEventCode(std::uint32_t code);

// The leading hexadecimal digits of a text as "%x" reads them (blanks, a sign and "0x" may
// precede them); a text without them gives 0, a value past 32 bits gives 0xFFFFFFFF.
std::uint32_t ParseEventCode(std::string_view text);

// The event report's code list as the window shows it, in order (Windows-1251): each item is the
// code in hexadecimal and a quoted name, e.g. 3009 "СНЯТИЕ". Only the leading code matters.
const std::vector<std::string>& eventListItems();

}  // namespace orv::report
