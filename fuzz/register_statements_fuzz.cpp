// The employee register's statements: the list filters, the duplicate check, adding, replacing
// and deleting an employee, all from typed boxes.
#include "employee_statements.h"
#include "fuzz_support.h"

using namespace orv::admin;

namespace {

// `typed` comes with its check boxes set; the texts are the boxes'.
void checkList(EmployeeFilter typed, const EmployeeBoxes& boxes) {
    // The typed texts go into a copy, so the filter keeps the check boxes it was passed. Every box
    // gets its text whether checked or not, so an unchecked box that reaches the statement adds a
    // literal that the check below refuses.
    typed.tabNum = boxes.tabNum;
    typed.famile = boxes.famile;
    typed.section = boxes.section;
    typed.team = boxes.team;
    typed.station = boxes.station;
    const std::string built = EmployeeListStatement(typed);

    // The plain filter keeps the same check boxes and puts "1" in every box. Its statement gives
    // the structure the typed one must have. String and number values are blanked before
    // comparing, so only a typed value that left its literal makes the two differ.
    EmployeeFilter plain = typed;
    plain.tabNum = plain.famile = plain.section = plain.team = plain.station = "1";
    orv::fuzz::requireSameStructure(built, EmployeeListStatement(plain));

    // Only the checked boxes are expected as literals, in this fixed order: tab number, surname,
    // section, team, station. With no box checked, the statement must hold no string literal at
    // all.
    std::vector<std::string> literals;
    for (const auto& [checked, value] : {std::pair{typed.checkTN, typed.tabNum},
                                         {typed.checkFAM, typed.famile},
                                         {typed.checkUC, typed.section},
                                         {typed.checkBR, typed.team},
                                         {typed.checkST, typed.station}}) {
        if (checked) {
            literals.push_back(value);
        }
    }
    orv::fuzz::requireStringLiterals(built, literals);

    // The duplicate check takes only the tab number box, so its statement must hold exactly one
    // literal, the typed text unchanged.
    const std::string duplicates = DuplicateCountStatement(boxes.tabNum);
    orv::fuzz::requireSameStructure(duplicates, DuplicateCountStatement("1"));
    orv::fuzz::requireStringLiterals(duplicates, {boxes.tabNum});
}

// Every box, the numeric ones included, holds "1". checkStore calls std::get on the numbers read
// from these boxes without testing the variant, so those boxes must always be accepted.
EmployeeBoxes plainBoxes() {
    EmployeeBoxes plain;
    for (std::string* box :
         {&plain.tabNum, &plain.famile, &plain.name, &plain.patron, &plain.station, &plain.section,
          &plain.team, &plain.workPhone, &plain.personnelNumber, &plain.searchNumber,
          &plain.alertNumber, &plain.comment}) {
        *box = "1";
    }
    return plain;
}

// What a stored employee reads back as: every quoted box whole, the last three cut.
std::vector<std::string> storedTexts(const EmployeeBoxes& boxes, const RecordStamp& stamp,
                                     EmployeeCommand command) {
    // The seven boxes are expected whole and in this order. The personnel number is stored only
    // when adding. substr keeps a text that is shorter than its limit unchanged, so only long
    // search, alert and comment texts are expected cut.
    std::vector<std::string> texts = {boxes.tabNum, stamp.date,   stamp.time,     boxes.famile,
                                      boxes.name,   boxes.patron, boxes.workPhone};
    if (command == EmployeeCommand::Add) {
        texts.push_back(boxes.personnelNumber);
    }
    texts.push_back(boxes.searchNumber.substr(0, kSearchNumberLength));
    texts.push_back(boxes.alertNumber.substr(0, kAlertNumberLength));
    texts.push_back(boxes.comment.substr(0, kCommentLength));
    return texts;
}

void checkStore(const EmployeeBoxes& boxes, const RecordStamp& stamp, EmployeeCommand command,
                std::string_view edit1) {
    // The variant holds EmployeeNumbers only when every number box was read. Any other alternative
    // means the boxes were refused, and no statement is built or checked.
    const auto numbers = ReadUnquotedNumbers(boxes, command);
    if (!std::holds_alternative<EmployeeNumbers>(numbers)) {
        return;  // refused before anything is sent
    }
    const EmployeeNumbers& read = std::get<EmployeeNumbers>(numbers);
    const EmployeeNumbers plainNumbers =
        std::get<EmployeeNumbers>(ReadUnquotedNumbers(plainBoxes(), command));
    // The fixed stamp's date and time become string literals like the typed ones, so both
    // statements carry the same number of literals.
    const RecordStamp plainStamp{"2013-01-01", "00:00:00"};
    if (command == EmployeeCommand::Add) {
        const std::string built = InsertEmployeeStatement(boxes, read, stamp);
        orv::fuzz::requireSameStructure(
            built, InsertEmployeeStatement(plainBoxes(), plainNumbers, plainStamp));
        orv::fuzz::requireStringLiterals(built, storedTexts(boxes, stamp, command));
        return;
    }
    // Replacing and deleting need an id read from edit1. Without one, neither statement is built.
    // Numbers are blanked before comparing, so any id must give the structure that id 1 gives.
    const std::optional<int> id = SelectedEmployeeId(edit1);
    if (!id) {
        return;
    }
    const std::string built = ReplaceEmployeeStatement(boxes, read, stamp, *id);
    orv::fuzz::requireSameStructure(
        built, ReplaceEmployeeStatement(plainBoxes(), plainNumbers, plainStamp, 1));
    orv::fuzz::requireStringLiterals(built, storedTexts(boxes, stamp, command));
    orv::fuzz::requireSameStructure(DeleteEmployeeStatement(*id), DeleteEmployeeStatement(1));
}

}  // namespace

// The order of consumption fixes how bytes map to values: command, five check boxes, date, time,
// edit1, number boxes, then text boxes. The comment takes all remaining bytes, so it can be of any
// length and hold any byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const EmployeeCommand command =
        input.ConsumeBool() ? EmployeeCommand::Add : EmployeeCommand::Replace;
    EmployeeFilter filter;
    filter.checkTN = input.ConsumeBool();
    filter.checkFAM = input.ConsumeBool();
    filter.checkUC = input.ConsumeBool();
    filter.checkBR = input.ConsumeBool();
    filter.checkST = input.ConsumeBool();
    const QDate today = orv::fuzz::consumeDate(input);
    // 86399999 is the last millisecond of a day (24·60·60·1000 − 1), so any time of day can come
    // up.
    const QTime now = QTime::fromMSecsSinceStartOfDay(input.ConsumeIntegralInRange(0, 86399999));
    const RecordStamp stamp{TodayAsSqlDate(today), NowAsTimeText(now)};
    EmployeeBoxes boxes;
    // These come from consumeNumberBox, which mostly yields whole numbers. The reads then succeed
    // often enough for checkStore to reach the statements.
    const std::string edit1 = orv::fuzz::consumeNumberBox(input);
    for (std::string* box : {&boxes.station, &boxes.section, &boxes.team, &boxes.personnelNumber}) {
        *box = orv::fuzz::consumeNumberBox(input);
    }
    for (std::string* box : {&boxes.tabNum, &boxes.famile, &boxes.name, &boxes.patron,
                             &boxes.workPhone, &boxes.searchNumber, &boxes.alertNumber}) {
        *box = orv::fuzz::consumeTyped(input);
    }
    boxes.comment = input.ConsumeRemainingBytesAsString();

    checkList(filter, boxes);
    checkStore(boxes, stamp, command, edit1);
    return 0;
}
