/*
 * Runs each report's fixed sequence of calls on a BuildFrame, so the window and the export build a
 * report the same way. Each function names the report, starts its notes, clears the table,
 * declares its columns and then hands a loader to RunRowLoader; the order of these calls differs
 * from report to report. Statements are built before loading, and the loader lambdas capture them
 * by reference, so they must stay alive until RunRowLoader returns. Some functions hand back what
 * the loader or builder produced, for the caller to use afterwards.
 */
#include "report_builds.h"

#include "cp1251_codec.h"
#include "report_texts.h"

namespace orv::report {
namespace {

// The lambda keeps a reference to the connection, so the escaper may only be used while that
// connection exists; here it is used right away by the statement builders.
QuoteEscaper escaperOf(MysqlConnection& connection) {
    return [&connection](std::string_view value) { return connection.escape(value); };
}

// A typed text as a message repeats it: a long one is cut, so that the message fits the screen.
QString shownTyped(const std::string& typed) {
    // Example: a 75-character text is shown as its first 60 characters followed by "…"; a text of
    // 60 or fewer characters is shown whole.
    constexpr int kShownCharacters = 60;
    const QString text = cp1251::toQString(typed);
    return text.size() > kShownCharacters ? text.left(kShownCharacters) + QStringLiteral("…")
                                          : text;
}

void addTextLines(BuildFrame& frame, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        frame.AddReportTextLine(line);
    }
}

}  // namespace

std::string ReportCreatedLine(const QDateTime& now) {
    // Only "Создан " passes through Cp1251Text; the date part is digits and separators, which
    // toStdString writes as single bytes in any code page.
    return Cp1251Text("Создан ") + now.toString("dd.MM.yyyy HH:mm:ss").toStdString();
}

QString ConnectFailureMessage(const MysqlConnection& connection) {
    // The server's reason is converted from Windows-1251 to a QString before it is added to the
    // fixed English prefix.
    return QStringLiteral("Can not connect.\n") + cp1251::toQString(connection.errorText());
}

EventStatement RunEventReport(BuildFrame& frame, const EventFilter& filter) {
    frame.SetReportName(kEventReportName);
    frame.ClearReportTable();
    frame.StartReportText();
    frame.DeclareReportColumns(eventReportColumns());
    // The statement is built through the report connection's escaper before loading, and it is
    // returned so that the caller can read the corrected time boxes.
    EventStatement built = BuildEventStatement(filter, escaperOf(frame.reportDb()));
    // The lambda captures `built` by reference, which stays valid because RunRowLoader finishes
    // before this function returns.
    frame.RunRowLoader(
        [&built](MysqlConnection* db, ReportTable& table) {
            return LoadEventRows(db, built.statement, table);
        },
        BuildFrame::RowCounting::Counts);
    return built;
}

void RunCapacityReport(BuildFrame& frame, const CapacityFilter& filter) {
    frame.ClearReportTable();
    frame.DeclareReportColumns(capacityReportColumns());
    frame.StartReportText();
    frame.AddReportTextLine(capacityTitleLine());
    frame.SetReportName(kCapacityReportName);
    const std::string statement = BuildCapacityStatement(filter, escaperOf(frame.reportDb()));
    frame.RunRowLoader(
        [&statement](MysqlConnection* db, ReportTable& table) {
            return LoadCaccRows(db, statement, table);
        },
        BuildFrame::RowCounting::LeavesCount);
}

std::optional<QDate> RunBatteryReport(BuildFrame& frame, const BatteryFilter& filter,
                                      const QDateTime& now) {
    frame.SetReportName(kBatteryReportName);
    // The battery report is built from `now` alone and needs no connection escaper, unlike the
    // event and capacity reports.
    const BatteryReport report = BuildBatteryReport(filter, now);
    frame.StartReportText();
    addTextLines(frame, report.titleLines);
    frame.ClearReportTable();
    frame.DeclareReportColumns(batteryReportColumns());
    frame.RunRowLoader(
        [&report](MysqlConnection* db, ReportTable& table) {
            return LoadBatRows(db, report.statement, table);
        },
        BuildFrame::RowCounting::Counts);
    // The cut-off date comes from the built report, not from the loaded rows.
    return report.cutOffDate;
}

RemovedLampsStatement RunRemovedLampsReport(BuildFrame& frame, const RemovedLampsFilter& filter,
                                            LampTable& lamps) {
    frame.ClearReportTable();
    frame.DeclareReportColumns(removedLampsColumns());
    frame.SetReportName(kRemovedLampsReportName);
    frame.StartReportText();
    frame.AddReportTextLine(removedLampsTitleLine());
    RemovedLampsStatement built = BuildRemovedLampsStatement(filter);
    frame.RunRowLoader(
        [&lamps, &built](MysqlConnection* db, ReportTable& table) {
            // The lamp events go into `lamps` rather than into the table; ListRemovedLamps then
            // writes the table rows and reports how many it added, which takes the place of the
            // loader's own count.
            LoadResult loaded = LoadLampEvents(db, built.statement, lamps);
            loaded.rowsAppended = ListRemovedLamps(lamps, table);
            return loaded;
        },
        BuildFrame::RowCounting::LeavesCount);
    return built;
}

std::optional<NotAWholeNumber> RunEmployeeReport(BuildFrame& frame, const EmployeeFilter& filter) {
    // The statement is built before any frame call, so a refused filter returns with the table,
    // notes and name left as they were.
    const auto built = BuildEmployeeStatement(filter, escaperOf(frame.reportDb()));
    if (const auto* refused = std::get_if<NotAWholeNumber>(&built)) {
        return *refused;
    }
    const std::string& statement = std::get<std::string>(built);
    frame.ClearReportTable();
    frame.DeclareReportColumns(employeeReportColumns());
    frame.StartReportText();
    frame.AddReportTextLine(employeeTitleLine());
    frame.SetReportName(kEmployeeReportName);
    frame.RunRowLoader(
        [&statement](MysqlConnection* db, ReportTable& table) {
            return LoadWorkRows(db, statement, table);
        },
        BuildFrame::RowCounting::LeavesCount);
    return std::nullopt;
}

QString NotAWholeNumberMessage(const NotAWholeNumber& refused) {
    return QStringLiteral("В фильтре «%1» должно быть целое число, а введено «%2».")
        .arg(QString::fromUtf8(refused.filterCaption.data(),
                               static_cast<int>(refused.filterCaption.size())),
             shownTyped(refused.typed));
}

void RunForecastReport(BuildFrame& frame, const ForecastFilter& filter, const QDate& today,
                       ForecastSettings& settings, ForecastRun& run) {
    // `settings` is filled before loading because the loader lambda reads it by reference.
    settings = ReadForecastSettings(filter);
    const ForecastStatements statements = BuildForecastStatements(filter);
    frame.SetReportName(kForecastReportName);
    frame.StartReportText();
    frame.AddReportTextLine(forecastTitleLine());
    frame.ClearReportTable();
    frame.DeclareReportColumns(forecastReportColumns());
    // The run is cleared so that nothing from a previous forecast survives into this one's plan or
    // notes.
    run = {};
    frame.RunRowLoader(
        [&](MysqlConnection* db, ReportTable& table) {
            return LoadForecastRows(db, statements, settings, today, run, table);
        },
        BuildFrame::RowCounting::Counts);
    // These notes follow the rows because they read `run.plan`, which the loader fills.
    addTextLines(frame, ForecastMonthLines(run.plan));
    addTextLines(frame, ForecastNoteLines(run));
}

}  // namespace orv::report
