// The battery capacity report's statement: the lamp number is typed.
#include "capacity_report.h"
#include "fuzz_support.h"

using namespace orv::report;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    CapacityFilter typed;
    typed.startDate = orv::fuzz::consumeDate(input);
    typed.endDate = orv::fuzz::consumeDate(input);
    typed.checkAll = input.ConsumeBool();
    typed.checkLast = input.ConsumeBool();
    typed.radioSort = input.ConsumeIntegralInRange(-1, 2);
    typed.sortInd = input.ConsumeBool();
    typed.lampNumber = input.ConsumeRemainingBytesAsString();
    const std::string built = BuildCapacityStatement(typed);

    CapacityFilter plain = typed;
    // Only the lamp number is replaced; the dates and sort choices stay, so any change in
    // structure comes from how the lamp number is written in.
    plain.lampNumber = "1";
    orv::fuzz::requireSameStructure(built, BuildCapacityStatement(plain));
    // Both dates always appear, start first. requireStringLiterals compares whole lists, so order
    // and count matter, and the lamp number is expected only while checkAll is off.
    std::vector<std::string> literals = {orv::fuzz::dateValue(typed.startDate),
                                         orv::fuzz::dateValue(typed.endDate)};
    if (!typed.checkAll) {
        literals.push_back(typed.lampNumber);
    }
    orv::fuzz::requireStringLiterals(built, literals);
    return 0;
}
