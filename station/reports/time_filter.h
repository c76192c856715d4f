#pragma once

#include <QDate>

#include <string>
#include <string_view>

// Date and time-of-day values as the report filters put them into statements.
namespace orv::report {

// A time box ("00:00" mask) read as "%d:%d" would read it, then brought into range: hours above
// 23 become 23, minutes above 59 become 59, negative values 0. A part that cannot be read counts
// as 0, and once one part fails the rest is not read ("7" is 07:00, "ab:30" and "" are 00:00).
struct TimeBoxValue {
    int hours = 0;
    int minutes = 0;
    std::string boxText;  // "%2.2d:%2.2d", written back into the box
    std::string literal;  // "'%2.2d:%2.2d:00'" for the statement
    int minuteOfDay = 0;  // hours * 60 + minutes
};
TimeBoxValue ParseTimeBox(std::string_view text);

// "'%4.4d-%2.2d-%2.2d'", e.g. '2013-01-01'.
std::string DateLiteral(int year, int month, int day);
std::string DateLiteral(const QDate& date);

}  // namespace orv::report
