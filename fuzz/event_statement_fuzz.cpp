// The event report's statement: the lamp number and the two time boxes are typed.
#include "event_codes.h"
#include "event_report.h"
#include "fuzz_support.h"
#include "time_filter.h"

using namespace orv::report;

namespace {

EventFilter consumeFilter(FuzzedDataProvider& input) {
    EventFilter filter;
    filter.startDate = orv::fuzz::consumeDate(input);
    filter.endDate = orv::fuzz::consumeDate(input);
    filter.checkTim = input.ConsumeBool();
    filter.checkNum = input.ConsumeBool();
    filter.radioSort = input.ConsumeIntegralInRange(-1, 2);
    filter.sortInd = input.ConsumeBool();
    // Item indexes run from two below zero to two past the list's end, so out-of-range checked
    // items are fed in as well.
    const int listSize = static_cast<int>(eventListItems().size());
    for (int count = input.ConsumeIntegralInRange(0, 6); count > 0; --count) {
        filter.checkedItems.push_back(input.ConsumeIntegralInRange(-2, listSize + 1));
    }
    filter.startTime = orv::fuzz::consumeTyped(input);
    filter.endTime = orv::fuzz::consumeTyped(input);
    // Taken last because it consumes all remaining bytes.
    filter.lampNumber = input.ConsumeRemainingBytesAsString();
    return filter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const EventFilter typed = consumeFilter(input);
    const EventStatement built = BuildEventStatement(typed);

    // The times decide one thing only, whether the window runs over midnight; plain times that
    // decide it the same way make the reference.
    EventFilter plain = typed;
    plain.lampNumber = "1";
    // Only the minute-of-day comparison matters. "01:00" against "00:00" is 60 against 0, which
    // reproduces either outcome with well-formed times.
    const bool overMidnight =
        ParseTimeBox(typed.endTime).minuteOfDay < ParseTimeBox(typed.startTime).minuteOfDay;
    plain.startTime = overMidnight ? "01:00" : "00:00";
    plain.endTime = overMidnight ? "00:00" : "01:00";
    orv::fuzz::requireSameStructure(built.statement, BuildEventStatement(plain).statement);

    std::vector<std::string> literals = {orv::fuzz::dateValue(typed.startDate),
                                         orv::fuzz::dateValue(typed.endDate)};
    // The time literals are the texts BuildEventStatement settled on, with seconds appended. The
    // expected order is start date, end date, start time, end time, lamp number.
    if (typed.checkTim) {
        literals.push_back(built.startTimeText + ":00");
        literals.push_back(built.endTimeText + ":00");
    }
    if (typed.checkNum) {
        literals.push_back(typed.lampNumber);
    }
    orv::fuzz::requireStringLiterals(built.statement, literals);
    return 0;
}
