// The employee report's statement: six filters are typed, two of them quoted and four numbers.
#include "employee_report.h"
#include "fuzz_support.h"

using namespace orv::report;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    EmployeeFilter typed;
    typed.checkIndn = input.ConsumeBool();
    typed.checkFam = input.ConsumeBool();
    typed.checkUc = input.ConsumeBool();
    typed.checkBr = input.ConsumeBool();
    typed.checkSt = input.ConsumeBool();
    typed.checkWnom = input.ConsumeBool();
    // The individual number and surname are free text. The four number boxes are mostly integers
    // with blanks around them, sometimes free text.
    typed.individualNumber = orv::fuzz::consumeTyped(input);
    typed.surname = orv::fuzz::consumeTyped(input);
    typed.section = orv::fuzz::consumeNumberBox(input);
    typed.team = orv::fuzz::consumeNumberBox(input);
    typed.station = orv::fuzz::consumeNumberBox(input);
    typed.personnelNumber = orv::fuzz::consumeNumberBox(input);

    const auto built = BuildEmployeeStatement(typed);
    const std::string* statement = std::get_if<std::string>(&built);
    if (!statement) {
        // Refused: nothing is sent, and the message quotes the text as typed.
        const NotAWholeNumber& refused = std::get<NotAWholeNumber>(built);
        // The refusal must quote, unchanged, the text of a number filter that is checked; an
        // unchecked box's text must never cause one.
        const bool typedInChecked = (typed.checkUc && refused.typed == typed.section) ||
                                    (typed.checkBr && refused.typed == typed.team) ||
                                    (typed.checkSt && refused.typed == typed.station) ||
                                    (typed.checkWnom && refused.typed == typed.personnelNumber);
        orv::fuzz::require(typedInChecked, "a refusal names a checked filter's text");
        return 0;
    }

    EmployeeFilter plain = typed;
    // "1" is a whole number for every box, so the plain build yields a statement; std::get would
    // throw std::bad_variant_access otherwise.
    plain.individualNumber = plain.surname = "1";
    plain.section = plain.team = plain.station = plain.personnelNumber = "1";
    orv::fuzz::requireSameStructure(*statement,
                                    std::get<std::string>(BuildEmployeeStatement(plain)));

    // Only the two quoted filters reach the statement as string literals, individual number before
    // surname. The four numbers are not quoted and must not add literals.
    std::vector<std::string> literals;
    if (typed.checkIndn) {
        literals.push_back(typed.individualNumber);
    }
    if (typed.checkFam) {
        literals.push_back(typed.surname);
    }
    orv::fuzz::requireStringLiterals(*statement, literals);
    return 0;
}
