/*
 * Builds the employee register's SQL texts: the filtered list SELECT, a duplicate count by TabNum,
 * and INSERT, UPDATE and DELETE of one worker row. Typed text passes through QuoteValue with the
 * given escaper. Station, section, team and, for a replacement, the personnel number go in through
 * std::to_string. Those must first come out of ReadUnquotedNumbers, whose EmployeeNumbers the
 * insert and replace builders take. RecordStamp is meant to hold TodayAsSqlDate and NowAsTimeText.
 */
#include "employee_statements.h"

#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "whole_number.h"

namespace orv::admin {
namespace {

// substr clamps the count, so a shorter text comes back whole; the cut is by bytes, which in
// Windows-1251 is one per character.
std::string_view firstCharacters(std::string_view text, std::size_t count) {
    return text.substr(0, count);
}

// Example: {"1", "2", "3"} with ", " gives "1, 2, 3"; an empty list gives an empty string.
std::string joined(std::initializer_list<std::string> parts, std::string_view separator) {
    std::string text;
    bool first = true;
    for (const std::string& part : parts) {
        if (!first) {
            text += separator;
        }
        text += part;
        first = false;
    }
    return text;
}

}  // namespace

std::string EmployeeListStatement(const EmployeeFilter& filter, const QuoteEscaper& escape) {
    std::string sql =
        "SELECT DATA_ID, DATE, TIME,TABNUM,FAMILE,NAME, PATRON, ST, UCH, BRIG, WTEL, WTBNUM, "
        "NUMFIND, NUMCALL, COMMENT         FROM worker  ";
    // Conditions are added in this fixed order whatever order the boxes were checked in.
    const std::pair<bool, std::string> conditions[] = {
        {filter.checkTN, "TabNum=" + QuoteValue(filter.tabNum, escape)},
        {filter.checkFAM, "Famile=" + QuoteValue(filter.famile, escape)},
        {filter.checkUC, "Uch=" + QuoteValue(filter.section, escape)},
        {filter.checkBR, "Brig=" + QuoteValue(filter.team, escape)},
        {filter.checkST, "ST=" + QuoteValue(filter.station, escape)},
    };
    std::string where;
    for (const auto& [checked, condition] : conditions) {
        if (checked) {
            where += where.empty() ? " WHERE " : " AND ";
            where += condition;
        }
    }
    return sql + where;
}

std::string DuplicateCountStatement(std::string_view tabNum, const QuoteEscaper& escape) {
    return std::string("SELECT   COUNT(*)  FROM worker") + " WHERE " +
           "TabNum=" + QuoteValue(tabNum, escape);
}

bool RequiredBoxesFilled(const EmployeeBoxes& boxes) {
    // Nine boxes are required. Only an empty string fails, so the search and alert numbers and the
    // comment may be empty.
    for (const std::string* required :
         {&boxes.tabNum, &boxes.famile, &boxes.name, &boxes.patron, &boxes.personnelNumber,
          &boxes.station, &boxes.section, &boxes.team, &boxes.workPhone}) {
        if (required->empty()) {
            return false;
        }
    }
    return true;
}

std::variant<EmployeeNumbers, EmployeeBox> ReadUnquotedNumbers(const EmployeeBoxes& boxes,
                                                               EmployeeCommand command) {
    EmployeeNumbers numbers;
    // Binds each box's text to the field it fills, so one loop can parse and store every number.
    struct Unquoted {
        const std::string& text;
        EmployeeBox box;
        int& number;
    };
    std::vector<Unquoted> unquoted = {
        {boxes.station, EmployeeBox::Station, numbers.station},
        {boxes.section, EmployeeBox::Section, numbers.section},
        {boxes.team, EmployeeBox::Team, numbers.team},
    };
    if (command == EmployeeCommand::Replace) {
        unquoted.push_back(
            {boxes.personnelNumber, EmployeeBox::PersonnelNumber, numbers.personnelNumber});
    }
    // Stops at the first failure: station "12" and section "x" return EmployeeBox::Section, and
    // the partly filled numbers are discarded.
    for (const Unquoted& value : unquoted) {
        const std::optional<int> number = parseWholeNumber(value.text);
        if (!number) {
            return value.box;
        }
        value.number = *number;
    }
    return numbers;
}

std::optional<int> SelectedEmployeeId(std::string_view edit1) {
    const std::optional<int> id = parseWholeNumber(edit1);
    // Zero and negative values count as no selection, as does text that is not a whole number.
    if (!id || *id <= 0) {
        return std::nullopt;
    }
    return id;
}

std::string TodayAsSqlDate(const QDate& today) {
    char text[32];
    // Zero-padded whatever the locale: year 5, month 3, day 7 gives "0005-03-07".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year(), today.month(), today.day());
    return text;
}

std::string NowAsTimeText(const QTime& now) {
    char text[16];
    // An hour of 9 and a minute of 5 give "09:05:00".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour(), now.minute(), now.second());
    return text;
}

std::string InsertEmployeeStatement(const EmployeeBoxes& boxes, const EmployeeNumbers& numbers,
                                    const RecordStamp& stamp, const QuoteEscaper& escape) {
    // The values follow the column list below one for one; WTBNUM gets the personnel number as
    // quoted text, unlike the replacement.
    const std::string values = joined(
        {
            QuoteValue(boxes.tabNum, escape),
            QuoteValue(stamp.date, escape),
            QuoteValue(stamp.time, escape),
            QuoteValue(boxes.famile, escape),
            QuoteValue(boxes.name, escape),
            QuoteValue(boxes.patron, escape),
            std::to_string(numbers.station),
            std::to_string(numbers.section),
            std::to_string(numbers.team),
            QuoteValue(boxes.workPhone, escape),
            QuoteValue(boxes.personnelNumber, escape),
            QuoteValue(firstCharacters(boxes.searchNumber, kSearchNumberLength), escape),
            QuoteValue(firstCharacters(boxes.alertNumber, kAlertNumberLength), escape),
            QuoteValue(firstCharacters(boxes.comment, kCommentLength), escape),
        },
        ", ");
    return std::string("INSERT INTO ") + "worker" +
           " (TabNum , Date, Time,Famile , Name, Patron,ST, Uch, Brig, WTEL, WTBNUM, NUMFIND, "
           "NUMCALL, COMMENT  )" +
           " VALUES (" + values + " );";
}

std::string ReplaceEmployeeStatement(const EmployeeBoxes& boxes, const EmployeeNumbers& numbers,
                                     const RecordStamp& stamp, int dataId,
                                     const QuoteEscaper& escape) {
    // The personnel number goes in unquoted here, so it must have passed ReadUnquotedNumbers with
    // EmployeeCommand::Replace.
    const std::string assignments = joined(
        {
            " TabNum =" + QuoteValue(boxes.tabNum, escape),
            " Date =" + QuoteValue(stamp.date, escape),
            " Time =" + QuoteValue(stamp.time, escape),
            " Famile =" + QuoteValue(boxes.famile, escape),
            " Name =" + QuoteValue(boxes.name, escape),
            " Patron =" + QuoteValue(boxes.patron, escape),
            " ST =" + std::to_string(numbers.station),
            " Uch =" + std::to_string(numbers.section),
            " Brig =" + std::to_string(numbers.team),
            " WTBNUM =" + std::to_string(numbers.personnelNumber),
            " WTEL =" + QuoteValue(boxes.workPhone, escape),
            " NUMFIND =" +
                QuoteValue(firstCharacters(boxes.searchNumber, kSearchNumberLength), escape),
            " NUMCALL =" +
                QuoteValue(firstCharacters(boxes.alertNumber, kAlertNumberLength), escape),
            " COMMENT =" + QuoteValue(firstCharacters(boxes.comment, kCommentLength), escape),
        },
        ", ");
    return "UPDATE WORKER  SET " + assignments + "  WHERE DATA_ID=" + std::to_string(dataId) + ";";
}

// Removes only the row with this DATA_ID; the statement has no trailing semicolon.
std::string DeleteEmployeeStatement(int dataId) {
    return "DELETE FROM  worker WHERE DATA_ID=" + std::to_string(dataId);
}

}  // namespace orv::admin
