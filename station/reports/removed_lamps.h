#pragma once

#include <QDate>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mysql_connection.h"
#include "report_table.h"
#include "row_loader.h"

// The removed lamps report: the lamps taken out of the station in a period whose latest event
// since is still the removal, and, on request, the employees who hold them.
namespace orv::report {

inline constexpr const char* kRemovedLampsReportName = "sLOSS";
inline constexpr std::string_view kRemovalCode = "12297";
// Columns 0 to 12; every listed row has twelve sub-items.
inline constexpr std::size_t kRemovedLampsColumnCount = 13;
inline constexpr int kIndividualNumberColumn = 3;
inline constexpr int kPersonnelNumberColumn = 4;
inline constexpr int kFirstEmployeeColumn = 6;

// The three windows of the window, with its defaults: lamps removed from (removedFrom,
// fromTime) to (removedTo, toTime), and put back from the removal window's start to
// (putBackUntil, untilTime). Times are the texts of the "00:00" boxes.
struct RemovedLampsFilter {
    QDate removedFrom{2013, 9, 6};    // DateTimePicker1
    std::string fromTime = "00:00";   // MaskEdit1
    QDate removedTo{2013, 9, 6};      // DateTimePicker2
    std::string toTime = "23:59";     // MaskEdit2
    QDate putBackUntil{2013, 9, 6};   // DateTimePicker3
    std::string untilTime = "23:59";  // MaskEdit3
};

struct RemovedLampsStatement {
    std::string statement;
    // The three time boxes as corrected, in the order MaskEdit1, MaskEdit2, MaskEdit3.
    std::string fromTimeText;
    std::string toTimeText;
    std::string untilTimeText;
};

// Every removal in the removal window and every put-back event (battery connected, start, start
// with a cycle) between the removal window's start and the put-back limit.
RemovedLampsStatement BuildRemovedLampsStatement(const RemovedLampsFilter& filter);

// A hash map from texts, looked up by std::string_view without making a string each time.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};
template <typename Value>
using TextIndex = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Each lamp's latest selected event in delivery order, at the index where the lamp was first met.
// Lamps are found through a hash index, so entering an event costs the same however many lamps
// the table holds, and there is no limit to their number.
class LampTable {
  public:
    struct Entry {
        std::string tabNum;  // the key: exact, case-sensitive text
        std::string wtbNum;
        std::string date;
        std::string time;
        std::string ksob;
    };

    void Clear();
    void PutLampEvent(std::string_view date, std::string_view time, std::string_view tabNum,
                      std::string_view ksob, std::string_view wtbNum);

    std::size_t LampCount() const { return entries_.size(); }
    const Entry& entry(std::size_t index) const { return entries_[index]; }

  private:
    std::vector<Entry> entries_;
    TextIndex<std::size_t> indexOfLamp_;
};

// Empties the table, then enters every result row in delivery order. Without a connection the
// table stays empty; on a query error too, and the result carries the server's number and text.
// rowsAppended counts the events entered.
LoadResult LoadLampEvents(orv::MysqlConnection* connection, std::string_view statement,
                          LampTable& lamps);

// Appends one row per lamp whose latest event is the removal, in index order: caption the
// index, then date, time, individual number, personnel number and eight empty texts. Returns the
// number of rows appended.
std::size_t ListRemovedLamps(const LampTable& lamps, ReportTable& table);

// Columns 1 onwards as a build declares them: 5 to 12 without captions.
const std::vector<ReportColumn>& removedLampsColumns();
// The captions the employee search gives columns 6 to 12.
const std::vector<std::string>& employeeColumnCaptions();

std::string removedLampsTitleLine();

// Whether the table holds what a build of this report leaves: its name, its thirteen columns and
// rows of twelve sub-items. The employee search touches nothing else.
bool HoldsRemovedLampsReport(std::string_view reportName, const ReportTable& table);

// Looks up rows by the exact text of one column: the first row from the top, in the order the
// rows had when the lookup was made. Make a new one after the rows were reordered. An empty text
// is no number: it never finds a row, and a row holding it is never found.
class ListRowIndex {
  public:
    ListRowIndex(const ReportTable& table, int column);
    // The row index, or -1 when no row holds the text.
    int FindListRow(std::string_view text) const;

  private:
    TextIndex<int> firstRow_;
};

enum class EmployeeSearch { ByIndividualNumber, ByPersonnelNumber };

// The statement of the employee search: every employee, no condition, no order.
std::string employeeSearchStatement();

// Copies surname, first name, patronymic, work telephone, search number, alert number and
// comment of each employee into the row that holds the employee's individual or personnel
// number; a later employee overwrites an earlier one in the same row. Without a connection
// nothing changes; on a query error neither, and the result carries the server's error.
// rowsAppended counts the employees that found a row.
LoadResult FillEmployees(orv::MysqlConnection* connection, std::string_view statement,
                         EmployeeSearch search, ReportTable& table);

}  // namespace orv::report
