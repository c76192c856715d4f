#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <variant>

#include "battery_report.h"
#include "board_rows.h"
#include "capacity_report.h"
#include "credentials.h"
#include "employee_report.h"
#include "event_report.h"
#include "forecast_report.h"
#include "removed_lamps.h"

// The command line of "orv_report export": which report, its filters with the defaults of the
// report's window, the file and its format, and where and as whom to connect.
namespace orv::report {

enum class ExportedReport { Events, Capacity, Condition, Removed, Employees, Plan, Board };
enum class ExportFormat { Xlsx, Xls, Pdf, Txt };

struct ExportRequest {
    ExportedReport report = ExportedReport::Events;
    ExportFormat format = ExportFormat::Xls;
    QString file;
    Credentials credentials{kDefaultHost, kDefaultUser, {}};
    // The main window's "Добавить в отчет": the notes head the text report.
    bool notesInText = false;

    EventFilter events;
    CapacityFilter capacity;
    BatteryFilter condition;
    RemovedLampsFilter removed;
    EmployeeFilter employees;
    ForecastFilter plan;
    BoardSettings board;
};

// A refused command line: what is wrong, naming the argument.
struct ArgumentError {
    QString message;
};

// Reads the arguments after "export". Dates are counted from `today`; the password comes from
// the file of --password-file, otherwise from `environmentPassword` (ORV_PASSWORD).
std::variant<ExportRequest, ArgumentError> ParseExportArguments(const QStringList& arguments,
                                                                const QDate& today,
                                                                const QString& environmentPassword);

// The command's synopsis, and the reports and options each report takes, for --help.
QString ExportSynopsis();
QString ExportOptionsHelp();

}  // namespace orv::report
