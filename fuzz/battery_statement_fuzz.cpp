// The battery condition report's statement: station, capacity, cycles and age are typed and go
// in as the numbers they begin with.
#include "battery_report.h"
#include "fuzz_support.h"

using namespace orv::report;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    BatteryFilter typed;
    typed.checkSt = input.ConsumeBool();
    typed.typeCode = input.ConsumeIntegralInRange(-1, 5);
    typed.checkCbat = input.ConsumeBool();
    typed.checkCk = input.ConsumeBool();
    typed.checkTm = input.ConsumeBool();
    const QDateTime now = orv::fuzz::consumeMoment(input);
    typed.stationText = orv::fuzz::consumeTyped(input);
    typed.capacityText = orv::fuzz::consumeTyped(input);
    typed.cyclesText = orv::fuzz::consumeTyped(input);
    typed.ageText = input.ConsumeRemainingBytesAsString();
    const BatteryReport built = BuildBatteryReport(typed, now);

    BatteryFilter plain = typed;
    plain.stationText = "1";
    // Fixed, ordinary values with the same checkboxes and type code. Only the typed texts differ,
    // so the statement's structure must come out the same; typed text may change only literal
    // values.
    plain.capacityText = "80";
    plain.cyclesText = "300";
    plain.ageText = "2.0";
    orv::fuzz::requireSameStructure(built.statement, BuildBatteryReport(plain, now).statement);

    if (typed.checkTm) {
        // A missing cut-off becomes an invalid QDate and so breaks the property. Any age text,
        // however odd, must still give a day within years 1 to 9999 when the age check is on.
        const QDate cutOff = built.cutOffDate.value_or(QDate());
        orv::fuzz::require(cutOff.isValid() && cutOff.year() >= 1 && cutOff.year() <= 9999,
                           "the age cut-off is a day of years 1 to 9999", typed.ageText);
    }
    return 0;
}
