#pragma once

#include <QDate>
#include <QTime>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "mysql_connection.h"
#include "quoted_value.h"

// The statements of the employee register, built from what its boxes hold (Windows-1251).
// Every typed text goes between double quotes escaped; what goes in unquoted is a number that
// was read as one first.
namespace orv::admin {

// The filters of the list: each check box with the box whose text it compares.
struct EmployeeFilter {
    bool checkTN = false;
    std::string tabNum{};  // EditTN
    bool checkFAM = false;
    std::string famile{};  // EditF
    bool checkUC = false;
    std::string section{};  // EditU
    bool checkBR = false;
    std::string team{};  // EditB
    bool checkST = false;
    std::string station{};  // EditST
};

// The list's SELECT; every filter compares with a quoted value, the numeric ones too.
std::string EmployeeListStatement(const EmployeeFilter& filter,
                                  const QuoteEscaper& escape = escapeForQuotes);

// How many rows already have this individual number.
std::string DuplicateCountStatement(std::string_view tabNum,
                                    const QuoteEscaper& escape = escapeForQuotes);

// One employee as the register's boxes hold it.
struct EmployeeBoxes {
    std::string tabNum{};           // EditTN
    std::string famile{};           // EditF
    std::string name{};             // EditN
    std::string patron{};           // EditP
    std::string station{};          // EditST
    std::string section{};          // EditU
    std::string team{};             // EditB
    std::string workPhone{};        // EditWT
    std::string personnelNumber{};  // EditWN
    std::string searchNumber{};     // EditNFIND
    std::string alertNumber{};      // EditNMESS
    std::string comment{};          // Memo1
};

enum class EmployeeBox {
    TabNum,
    Famile,
    Name,
    Patron,
    Station,
    Section,
    Team,
    WorkPhone,
    PersonnelNumber,
    SearchNumber,
    AlertNumber,
    Comment,
};

// Cuts that keep these values within their columns.
inline constexpr std::size_t kSearchNumberLength = 16;
inline constexpr std::size_t kAlertNumberLength = 16;
inline constexpr std::size_t kCommentLength = 200;

// Everything but the search and alert numbers and the comment must be typed; blanks count.
bool RequiredBoxesFilled(const EmployeeBoxes& boxes);

enum class EmployeeCommand { Add, Replace };

// The values that go into the statement unquoted: station, section and team always, the
// personnel number when replacing (an addition quotes it).
struct EmployeeNumbers {
    int station = 0;
    int section = 0;
    int team = 0;
    int personnelNumber = 0;
};

// The numbers, or the first box whose text is not a whole number.
std::variant<EmployeeNumbers, EmployeeBox> ReadUnquotedNumbers(const EmployeeBoxes& boxes,
                                                               EmployeeCommand command);

// The identifier of the selected row in Edit1: a positive whole number, or nothing.
std::optional<int> SelectedEmployeeId(std::string_view edit1);

// The date and time a record is stored with: "YYYY-MM-DD" and "HH:MM:SS", on every machine.
std::string TodayAsSqlDate(const QDate& today);
std::string NowAsTimeText(const QTime& now);

struct RecordStamp {
    std::string date{};
    std::string time{};
};

std::string InsertEmployeeStatement(const EmployeeBoxes& boxes, const EmployeeNumbers& numbers,
                                    const RecordStamp& stamp,
                                    const QuoteEscaper& escape = escapeForQuotes);
std::string ReplaceEmployeeStatement(const EmployeeBoxes& boxes, const EmployeeNumbers& numbers,
                                     const RecordStamp& stamp, int dataId,
                                     const QuoteEscaper& escape = escapeForQuotes);
std::string DeleteEmployeeStatement(int dataId);

}  // namespace orv::admin
