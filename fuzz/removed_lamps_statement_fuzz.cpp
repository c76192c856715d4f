// The removed lamps report's statement: the three time boxes are typed.
#include "fuzz_support.h"
#include "removed_lamps.h"

using namespace orv::report;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    RemovedLampsFilter typed;
    typed.removedFrom = orv::fuzz::consumeDate(input);
    typed.removedTo = orv::fuzz::consumeDate(input);
    typed.putBackUntil = orv::fuzz::consumeDate(input);
    typed.fromTime = orv::fuzz::consumeTyped(input);
    typed.toTime = orv::fuzz::consumeTyped(input);
    // The last time box takes every remaining byte, so it can be long and hold any byte.
    typed.untilTime = input.ConsumeRemainingBytesAsString();
    const RemovedLampsStatement built = BuildRemovedLampsStatement(typed);

    // The plain filter keeps the typed dates and puts "00:00" in all three time boxes. Literal
    // values are blanked before comparing, so a difference means a typed time changed the
    // statement's structure.
    RemovedLampsFilter plain = typed;
    plain.fromTime = plain.toTime = plain.untilTime = "00:00";
    orv::fuzz::requireSameStructure(built.statement, BuildRemovedLampsStatement(plain).statement);
    return 0;
}
