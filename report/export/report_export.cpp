/*
 * Carries out the export command: RunExportCommand answers help, parses the arguments into an
 * ExportRequest, makes a Qt application and calls ExportReport, then prints the outcome's message
 * to stderr and returns its status. ExportReport connects, then buildReport either runs one of the
 * main window's report builds into an ExportFrame or reads the board through BoardSource, giving a
 * BuiltReport or a failed ExportOutcome. writeReport then picks the writer by format, with xls and
 * pdf going through WriteWholeFile. Every failure on the way becomes an ExportOutcome carrying one
 * of the ExportStatus codes.
 */
#include "report_export.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>

#include <cstdio>
#include <sstream>

#include "board_source.h"
#include "board_texts.h"
#include "column_scale.h"
#include "command_line.h"
#include "cp1251_codec.h"
#include "export_frame.h"
#include "report_builds.h"
#include "report_table_model.h"
#include "schema.h"
#include "sheet_layouts.h"
#include "table_printout.h"
#include "text_report.h"
#include "whole_file.h"
#include "xlsx_workbook.h"
#include "xml_spreadsheet.h"

namespace orv::report {
namespace {

// What a report built into: its table, notes and name.
struct BuiltReport {
    ReportTable table;
    std::vector<std::string> notes;
    std::string name;
};

// Gives status 5 with the server's message, converted from Windows-1251.
ExportOutcome statementFailed(unsigned number, const std::string& text) {
    // Its two parts on lines of their own: a carriage return would overwrite the first on a
    // terminal.
    return {kExportStatementFailed,
            cp1251::toQString(QueryErrorMessage(number, text)).replace('\r', '\n')};
}

// The board as the window "В шахте" reads it: a load, its lines by the station's clock, and
// its counts and the time of the read above them.
std::variant<BuiltReport, ExportOutcome> buildBoard(MysqlConnection& db,
                                                    const ExportRequest& request,
                                                    const ExportClocks& clocks) {
    BoardSource source(db);
    // An empty station clock tests false, and the board then counts by the server's own time; a
    // set one is pinned as text formatted yyyy-MM-dd HH:mm:ss.
    if (clocks.station) {
        source.PinClock(clocks.station().toString("yyyy-MM-dd HH:mm:ss").toStdString());
    }
    if (!source.Load(request.board.lookBackSeconds)) {
        return statementFailed(source.errorNumber(), source.errorText());
    }
    const LampsOutList out = source.ListLampsOut();
    // Line times are measured against the source's serverNow, the same moment the updated line
    // shows.
    const std::vector<BoardLine> lines = BoardLines(out, source.serverNow(), request.board);
    BuiltReport built;
    built.name = kBoardReportName;
    DeclareReportColumns(built.table, boardColumns());
    FillBoardTable(lines, built.table);
    // Counts the overdue lines for the counts note: five lines with two overdue give
    // BoardCountsLine(5, 2).
    const auto overdue = static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](const BoardLine& line) { return line.overdue; }));
    // Notes are kept as Windows-1251 bytes, a character that code page lacks being replaced;
    // writePdf turns them back into QString.
    built.notes = {cp1251::fromQStringReplacing(BoardCountsLine(lines.size(), overdue)),
                   cp1251::fromQStringReplacing(BoardUpdatedLine(source.serverNow()))};
    return built;
}

// One of the reports of the main window's table, built by the window's own steps.
std::variant<BuiltReport, ExportOutcome> buildReport(MysqlConnection& db,
                                                     const ExportRequest& request,
                                                     const ExportClocks& clocks) {
    // The frame takes this machine's clock, so the creation line of the notes uses it.
    ExportFrame frame(db, clocks.now);
    switch (request.report) {
        case ExportedReport::Events:
            RunEventReport(frame, request.events);
            break;
        case ExportedReport::Capacity:
            RunCapacityReport(frame, request.capacity);
            break;
        case ExportedReport::Condition:
            RunBatteryReport(frame, request.condition, clocks.now());
            break;
        case ExportedReport::Removed: {
            // The lamp table is local and dropped: only what lands in the frame's table is
            // exported.
            LampTable lamps;
            RunRemovedLampsReport(frame, request.removed, lamps);
            break;
        }
        case ExportedReport::Employees:
            // A refused whole number ends the export with status 2 before any statement error is
            // looked at.
            if (const std::optional<NotAWholeNumber> refused =
                    RunEmployeeReport(frame, request.employees)) {
                return ExportOutcome{kExportBadArguments, NotAWholeNumberMessage(*refused)};
            }
            break;
        case ExportedReport::Plan: {
            // The settings and run the charts would use are thrown away once the rows are in the
            // table.
            ForecastSettings settings;
            ForecastRun run;
            RunForecastReport(frame, request.plan, clocks.now().date(), settings, run);
            break;
        }
        case ExportedReport::Board:
            // The board never goes through the frame, so the error check below does not apply to
            // it.
            return buildBoard(db, request, clocks);
    }
    // The frame kept the first statement that failed during the build.
    if (frame.errorNumber() != 0) {
        return statementFailed(frame.errorNumber(), frame.errorText());
    }
    // Copies out of the frame, which ends with this call.
    return BuiltReport{frame.reportTable(), frame.notes(), frame.reportName()};
}

std::filesystem::path pathOf(const QString& file) {
    // encodeName gives the file name in the local 8-bit encoding before it becomes a path.
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

// Collects the workbook, which then takes the file's name whole or not at all.
class SheetBuffer final : public SheetOutput {
  public:
    std::ostream* open() override { return &stream_; }
    bool close() override { return !stream_.fail(); }
    // Emptying the stream on discard leaves no partial workbook to reach the file.
    void discard() override { stream_.str({}); }
    std::string bytes() const { return stream_.str(); }

  private:
    std::ostringstream stream_;
};

bool writeXls(const BuiltReport& report, const QString& file, const ExportClocks& clocks) {
    FillSheetLayout(report.name);
    SheetBuffer buffer;
    // Nothing touches the file until the whole workbook is in memory; the sheet's creation time
    // comes from this machine's clock.
    if (!WriteSpreadsheetOutput(report.table, buffer, systemTime(clocks.now()))) {
        return false;
    }
    const std::string bytes = buffer.bytes();
    // Success needs every byte written in one call.
    return WriteWholeFile(file, [&bytes](QIODevice& device) {
        return device.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    });
}

// The pages of the window's "Сохранить PDF...": every column as a view first fits it, the notes
// above the table.
bool writePdf(const BuiltReport& report, const QString& file) {
    ReportTableModel model(report.table);
    QStringList titleLines;
    for (const std::string& line : report.notes) {
        titleLines << cp1251::toQString(line);
    }
    // Column widths are fitted with the application font, which is why RunExportCommand builds a
    // QGuiApplication for pdf.
    const TablePrintout printout{&model,
                                 FittedPrintColumns(report.table, model, QGuiApplication::font()),
                                 titleLines, &report.table};
    return WriteWholeFile(
        file, [&printout](QIODevice& device) { return WriteTablePdf(device, printout); });
}

ExportOutcome writeReport(const BuiltReport& report, const ExportRequest& request,
                          const ExportClocks& clocks) {
    // An empty report still counts as written: status 0, with a message naming the file that was
    // not made.
    if (report.table.rows.empty()) {
        // As in the windows, an empty table makes no file.
        return {kExportWritten,
                QStringLiteral("В отчёте нет строк: файл %1 не записан.").arg(request.file)};
    }
    bool written = false;
    switch (request.format) {
        case ExportFormat::Xlsx:
            written =
                WriteXlsxWorkbook(report.table, report.notes, report.name, pathOf(request.file));
            break;
        case ExportFormat::Xls:
            written = writeXls(report, request.file, clocks);
            break;
        case ExportFormat::Txt:
            written = WriteTextReportFile(pathOf(request.file), report.table, report.notes,
                                          request.notesInText);
            break;
        case ExportFormat::Pdf:
            written = writePdf(report, request.file);
            break;
    }
    // Any writer's failure, whatever the format, gives status 4.
    if (!written) {
        return {kExportNotWritten, QStringLiteral("Файл %1 не записан.").arg(request.file)};
    }
    // Status 0 with an empty message, so RunExportCommand prints nothing.
    return {};
}

void printError(const QString& text) {
    // Text goes out in the local 8-bit encoding; callers add the line end.
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

}  // namespace

ExportOutcome ExportReport(const ExportRequest& request, const ExportClocks& clocks) {
    MysqlConnection db;
    const Credentials& credentials = request.credentials;
    // Connects to the schema's database with the request's credentials; on failure the message is
    // made from the connection.
    if (!db.connect(credentials.host, credentials.user, credentials.password,
                    schema::kDatabaseName)) {
        return {kExportNoConnection, ConnectFailureMessage(db)};
    }
    auto built = buildReport(db, request, clocks);
    // A failed build returns before any file is opened.
    if (const ExportOutcome* failed = std::get_if<ExportOutcome>(&built)) {
        return *failed;
    }
    return writeReport(std::get<BuiltReport>(built), request, clocks);
}

int RunExportCommand(int argc, char** argv) {
    const std::string usage = ExportSynopsis().toStdString();
    const std::string details = ExportOptionsHelp().toStdString();
    const ProgramInfo program{"orv_report export", "Writes a report of orvbase into a file.", usage,
                              details, false};
    // When answerCommandLine settles the command line itself, its status ends the command.
    if (const auto status = answerCommandLine(program, argc, argv)) {
        return *status;
    }
    QStringList arguments;
    // argv[0] is skipped; each argument is decoded from the local 8-bit encoding.
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Default clocks: this machine's time and no station clock, so the board counts by the server.
    const ExportClocks clocks;
    // Today is taken from the same clock ExportReport later uses.
    auto parsed =
        ParseExportArguments(arguments, clocks.now().date(), qEnvironmentVariable("ORV_PASSWORD"));
    if (const ArgumentError* error = std::get_if<ArgumentError>(&parsed)) {
        printError(QStringLiteral("orv_report export: %1\n\nUsage: orv_report export %2\n")
                       .arg(error->message, ExportSynopsis()));
        return kExportBadArguments;
    }
    const ExportRequest& request = std::get<ExportRequest>(parsed);
    // Fonts for the PDF need Qt Gui, which needs a platform: the one without a display unless
    // another is asked for. Nothing here ever makes a widget.
    std::unique_ptr<QCoreApplication> app;
    // The application is made only after the arguments pass, so a bad command line never needs a
    // platform.
    if (request.format == ExportFormat::Pdf) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const ExportOutcome outcome = ExportReport(request, clocks);
    if (!outcome.message.isEmpty()) {
        printError(outcome.message + '\n');
    }
    // 0 both when the file was written and when the report had no rows.
    return outcome.status;
}

}  // namespace orv::report
