/*
 * Measures each report of the report program against the bare client library on the same server,
 * and builds the rows of the ratio table. The constructor connects both the bare connection and
 * the program's main window, and it works out the event report's statement from the window's own
 * controls. Each case maker sets up its window, reads the same filter values into a statement, and
 * returns a RatioCase: the bare fetch of that statement on one side, a click on the window's
 * button on the other. Cases that use the event report's table share requireEventReport, which
 * rebuilds the table only when the window no longer holds the full report. Memory cases run the
 * separate probe program twice and compare the peaks it reports.
 */
#include "report_cases.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>

#include <algorithm>
#include <stdexcept>

#include "Unit1.h"
#include "UnitCacc.h"
#include "UnitKKB.h"
#include "UnitLSVET.h"
#include "UnitR.h"
#include "UnitRES.h"
#include "bare_fetch.h"
#include "battery_report.h"
#include "capacity_report.h"
#include "event_report.h"
#include "forecast_report.h"
#include "peak_memory.h"
#include "removed_lamps.h"
#include "report_sort.h"
#include "text_report.h"
#include "window_lookup.h"

namespace orv::bench {
namespace {

using report::TForm1;

// A report's build may take at most 1.3 times the bare fetch of its own statement.
constexpr double kReportTarget = 1.3;
// Sorting the loaded table may take at most three times a std::sort of the raw texts of that
// column.
constexpr double kSortTarget = 3.0;
// Against the bare fetch of the rows they write, which the indexes made a range scan: a text
// file costs less than fetching its rows, a spreadsheet's typed cells at most half again.
constexpr double kTextTarget = 0.5;
constexpr double kSpreadsheetTarget = 1.5;
// Resetting and repainting the view must take less than half the time the rows take to fetch.
constexpr double kShowingTarget = 0.5;
// Zipped XML with typed cells, written row by row and checked part by part before it replaces
// the file.
constexpr double kWorkbookTarget = 3.0;
// The export as cron runs it, a program started afresh, against the window already open.
constexpr double kExportTarget = 1.5;
// The workbook's own memory, above the report it is written from: constant-memory mode.
constexpr double kWorkbookMemoryTarget = 2.0;
// A thousand pages drawn: at most twice the time the rows take to arrive.
constexpr double kPrintTarget = 2.0;
// The peak memory above the baseline may be at most three times the bytes of the result's texts.
constexpr double kMemoryTarget = 3.0;
// The number of rows the full event report must hold, and the LIMIT its statement reaches.
constexpr std::size_t kEventLimit = 50000;
// How many rounds of event processing to wait for a paint before giving up.
constexpr int kMostPaintRounds = 100;

// Text that is not an ISO date gives an invalid QDate.
QDate dateOf(const std::string& text) {
    return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
}

QDate pickerDate(QWidget* window, const char* name) {
    return control<QDateEdit>(window, name).date();
}

// Counts the paint events of a widget, to know that a view was painted.
class PaintCounter : public QObject {
  public:
    // As a child of the watched widget, the counter is deleted along with it.
    explicit PaintCounter(QWidget* watched) : QObject(watched) {
        watched->installEventFilter(this);
    }
    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        // The base class returns false, so the paint still reaches the widget and is only counted.
        return QObject::eventFilter(watched, event);
    }

  private:
    int count_ = 0;
};

}  // namespace

ReportBench::ReportBench(const BenchOptions& options)
    : options_(options), form_(std::make_unique<TForm1>()) {
    // The bare connection uses fixed credentials and a fixed database; if it fails, the bench
    // stops before any window is touched.
    if (!bare_.connect(options.host, "root", "", "orvbase")) {
        throw std::runtime_error("cannot connect to " + options.host + ": " + bare_.errorText());
    }
    // The window is given the same host and then clicked to connect; any message it shows is
    // treated as a failure.
    control<QLineEdit>(form_.get(), "EditHOST").setText(QString::fromStdString(options.host));
    form_->BitBtn3Click();
    requireNoMessage("connecting the report program");
    // Every file case writes into this folder, so it must exist before any case is made.
    if (!output_.isValid()) {
        throw std::runtime_error("no temporary folder for the text report and the spreadsheet");
    }

    // Every event of the window's period: the lamp filter off, so that the LIMIT is hit.
    eventWindow_ = &ownedWindow<report::TFormRAP>(form_.get(), "FormRAP");
    // The window's checkbox and the filter are set alike, and the dates come from the window's
    // pickers. This way the bare statement is the one the window runs, and it is kept for every
    // case that fetches the event report.
    control<QCheckBox>(eventWindow_, "CheckNUM").setChecked(false);
    report::EventFilter filter;
    filter.checkNum = false;
    filter.startDate = pickerDate(eventWindow_, "DateTimePicker1");
    filter.endDate = pickerDate(eventWindow_, "DateTimePicker2");
    eventStatement_ = report::BuildEventStatement(filter).statement;
}

ReportBench::~ReportBench() = default;

std::string ReportBench::StationSummary() {
    std::string summary;
    // The counts are joined with commas, for example "event 50000, AccumDIS 1200, worker 40,
    // BattALL 300".
    for (const char* table : {"event", "AccumDIS", "worker", "BattALL"}) {
        summary += (summary.empty() ? "" : ", ") + std::string(table) + " " +
                   SingleValue(bare_, std::string("SELECT COUNT(*) FROM ") + table);
    }
    return summary;
}

std::vector<TableRow> ReportBench::Run() {
    using Make = RatioCase (ReportBench::*)(const char* name);
    struct Entry {
        const char* name;
        Make make;
    };
    // The cases run in this order on one window, so each one starts from whatever report the one
    // before it left loaded.
    static constexpr Entry kCases[] = {
        {"event report, 50000 rows", &ReportBench::eventReport},
        {"battery capacity, all tests", &ReportBench::capacityReport},
        {"battery condition, all batteries", &ReportBench::batteryReport},
        {"battery life plan, all tests", &ReportBench::batteryLife},
        {"removed lamps, whole period", &ReportBench::removedLamps},
        {"employee search after removed lamps", &ReportBench::employeeSearch},
        {"sort by a text column", &ReportBench::sortByTextColumn},
        {"sort by a numeric column", &ReportBench::sortByNumericColumn},
        {"text report, 50000 rows", &ReportBench::textReport},
        {"spreadsheet, 50000 rows", &ReportBench::spreadsheet},
        {"showing 50000 rows", &ReportBench::showing},
        {"PDF, 50000 rows", &ReportBench::pdf},
        {".xlsx, 50000 rows", &ReportBench::workbook},
        {"export of the event report to .xlsx, whole program", &ReportBench::exportProgram},
    };
    constexpr const char* kMemoryCase = "peak memory, 50000-row event report";
    constexpr const char* kPdfMemoryCase = "peak memory, PDF of the 50000-row event report";
    constexpr const char* kWorkbookMemoryCase = "peak memory, .xlsx of the 50000-row event report";
    // An empty `only` text matches every name, because finding an empty string gives position 0.
    const auto chosen = [this](std::string_view name) {
        return name.find(options_.only) != std::string_view::npos;
    };
    std::vector<TableRow> rows;
    for (const Entry& entry : kCases) {
        if (chosen(entry.name)) {
            // The maker runs before the timing, so setting filters and loading the event report
            // stay out of the figures.
            rows.push_back(MeasureCase((this->*entry.make)(entry.name), options_.rounds));
            // A query error or a refused file would have been measured as a quick path.
            requireNoMessage(entry.name);
        }
    }
    // The memory cases are measured once each, not in rounds, after all the timed cases.
    if (chosen(kMemoryCase)) {
        rows.push_back(peakMemory(kMemoryCase));
    }
    if (chosen(kPdfMemoryCase)) {
        rows.push_back(pdfPeakMemory(kPdfMemoryCase));
    }
    if (chosen(kWorkbookMemoryCase)) {
        rows.push_back(workbookPeakMemory(kWorkbookMemoryCase));
    }
    return rows;
}

void ReportBench::requireEventReport() {
    // The table is rebuilt only when another report is loaded or the row count is not the limit;
    // either way the count and the messages are then checked.
    if (form_->reportName() != report::kEventReportName ||
        form_->reportTable().rows.size() != kEventLimit) {
        eventWindow_->BitBtn1Click();
    }
    requireRows("the event report", kEventLimit);
}

TimedRun ReportBench::bareFetchOf(std::string statement) {
    // The closure keeps `this`, so the TimedRun must not outlive the bench.
    return [this, statement = std::move(statement)] {
        return SecondsOf([&] { BareFetch(bare_, statement); });
    };
}

TimedRun ReportBench::timedClick(std::function<void()> click) {
    // The whole click is timed, including any dialog or message handling it does.
    return [click = std::move(click)] { return SecondsOf(click); };
}

void ReportBench::requireNoMessage(const std::string& step) const {
    if (!recorder_.shown.empty()) {
        // The texts of every message shown so far are joined with " | " into one error.
        throw std::runtime_error(step + " showed: " + recorder_.texts().join(" | ").toStdString());
    }
}

void ReportBench::requireRows(const std::string& step, std::size_t expected) const {
    requireNoMessage(step);
    const std::size_t rows = form_->reportTable().rows.size();
    if (rows != expected) {
        throw std::runtime_error(step + " holds " + std::to_string(rows) + " rows instead of " +
                                 std::to_string(expected));
    }
}

RatioCase ReportBench::eventReport(const char* name) {
    // The pointer is copied so that the click closure does not depend on the member.
    report::TFormRAP* window = eventWindow_;
    return {name, kReportTarget, bareFetchOf(eventStatement_),
            timedClick([window] { window->BitBtn1Click(); })};
}

RatioCase ReportBench::capacityReport(const char* name) {
    auto& window = ownedWindow<report::TFormCACC>(form_.get(), "FormCACC");
    control<QCheckBox>(&window, "CheckALL").setChecked(true);
    control<QCheckBox>(&window, "CheckLAST").setChecked(false);
    report::CapacityFilter filter;
    filter.checkAll = true;
    filter.checkLast = false;
    filter.startDate = pickerDate(&window, "DateTimePicker1");
    filter.endDate = pickerDate(&window, "DateTimePicker2");
    return {name, kReportTarget, bareFetchOf(report::BuildCapacityStatement(filter)),
            timedClick([&window] { window.BitBtn1Click(); })};
}

RatioCase ReportBench::batteryReport(const char* name) {
    auto& window = ownedWindow<report::TFormKKB>(form_.get(), "FormKKB");
    // The default filter as of now gives the statement of all batteries.
    const std::string statement =
        report::BuildBatteryReport(report::BatteryFilter{}, QDateTime::currentDateTime()).statement;
    return {name, kReportTarget, bareFetchOf(statement),
            timedClick([&window] { window.BitBtn1Click(); })};
}

// As of the generated station's last day, so that the plan holds what a station's would.
RatioCase ReportBench::batteryLife(const char* name) {
    auto& window = ownedWindow<report::TFormRES>(form_.get(), "FormRES");
    // The clock is pinned to noon of the last test day in accumdis, so the plan is dated as of
    // that day.
    const QDate lastDay = dateOf(SingleValue(bare_, "SELECT MAX(DATE) FROM accumdis"));
    window.setClock([lastDay] { return QDateTime(lastDay, QTime(12, 0)); });
    const report::ForecastStatements statements = report::BuildForecastStatements({});
    TimedRun batteries = bareFetchOf(statements.batteries);
    TimedRun tests = bareFetchOf(statements.tests);
    // The window reads both batteries and tests, so the reference is the sum of both bare fetches.
    return {name, kReportTarget, [batteries, tests] { return batteries() + tests(); },
            timedClick([&window] { window.BitBtn1Click(); })};
}

RatioCase ReportBench::removedLamps(const char* name) {
    auto& window = ownedWindow<report::TFormLSVET>(form_.get(), "FormLSVET");
    report::RemovedLampsFilter filter;
    // The range runs from the first to the last event date, with putBackUntil set to the last one.
    // The same three dates go into the window's pickers so that both sides ask for the same rows.
    filter.removedFrom = dateOf(SingleValue(bare_, "SELECT MIN(DATE) FROM event"));
    filter.removedTo = dateOf(SingleValue(bare_, "SELECT MAX(DATE) FROM event"));
    filter.putBackUntil = filter.removedTo;
    control<QDateEdit>(&window, "DateTimePicker1").setDate(filter.removedFrom);
    control<QDateEdit>(&window, "DateTimePicker2").setDate(filter.removedTo);
    control<QDateEdit>(&window, "DateTimePicker3").setDate(filter.putBackUntil);
    return {name, kReportTarget, bareFetchOf(report::BuildRemovedLampsStatement(filter).statement),
            timedClick([&window] { window.BitBtn1Click(); })};
}

RatioCase ReportBench::employeeSearch(const char* name) {
    // The search fills the removed lamps report of the whole period.
    removedLamps(name).ours();
    auto& window = ownedWindow<report::TFormLSVET>(form_.get(), "FormLSVET");
    return {name, kReportTarget, bareFetchOf(report::employeeSearchStatement()),
            timedClick([&window] { window.BitBtn4Click(); })};
}

RatioCase ReportBench::sortByTextColumn(const char* name) {
    // For this column the table's column index and the statement's field index are both 2.
    return sortByColumn(name, 2, 2, true);  // "Время"
}

RatioCase ReportBench::sortByNumericColumn(const char* name) {
    // The table's column 9 is the statement's field 11, and this one sorts by number, not as text.
    return sortByColumn(name, 9, 11, false);  // "Таб.номер"
}

RatioCase ReportBench::sortByColumn(const char* name, int column, unsigned field, bool asText) {
    requireEventReport();
    // The reference sorts that field's raw texts from the same statement; each run of ours sorts a
    // fresh copy of the loaded table, so every run starts from the same order.
    const std::vector<std::string> texts = BareFieldTexts(bare_, eventStatement_, field);
    const ReportTable loaded = form_->reportTable();
    TimedRun reference = [texts] {
        std::vector<std::string> unsorted = texts;
        return SecondsOf([&] { std::sort(unsorted.begin(), unsorted.end()); });
    };
    TimedRun ours = [loaded, column, asText, name] {
        ReportTable table = loaded;
        // A click on a column other than the last one sorts ascending.
        report::SortState state;
        state.LastSortColumn = -1;
        const double seconds = SecondsOf([&] { report::SortReportTable(table, state, column); });
        // A sort in the wrong mode throws rather than being measured as a result.
        if (state.SortAsText != asText) {
            throw std::runtime_error(std::string(name) + ": the column sorted in the other mode");
        }
        return seconds;
    };
    return {name, kSortTarget, std::move(reference), std::move(ours)};
}

RatioCase ReportBench::textReport(const char* name) {
    requireEventReport();
    const std::string path = output_.filePath(report::kTextReportFileName).toStdString();
    // Each run writes over the same file, and a failed write throws instead of timing a path that
    // did nothing.
    return {name, kTextTarget, bareFetchOf(eventStatement_), timedClick([this, path] {
                if (!report::WriteTextReportFile(path, form_->reportTable(),
                                                 form_->reportTextLines(), false)) {
                    throw std::runtime_error("the text report was not written");
                }
            })};
}

RatioCase ReportBench::spreadsheet(const char* name) {
    return savedFile(name, kSpreadsheetTarget, "events.xls", &TForm1::Excell1Click);
}

RatioCase ReportBench::showing(const char* name) {
    requireEventReport();
    auto& view = control<QTableView>(form_.get(), "LView");
    // The counter is made once per case, and the form is shown and its events processed so that
    // the first paint happens before any timing.
    auto* painted = new PaintCounter(view.viewport());
    form_->show();
    QApplication::processEvents();
    return {name, kShowingTarget, bareFetchOf(eventStatement_), timedClick([this, painted] {
                const int before = painted->count();
                // What a build does once its rows are in: the model reset of the view.
                form_->RunRowLoader([](MysqlConnection*, ReportTable&) { return LoadResult{}; },
                                    TForm1::RowCounting::LeavesCount);
                // Waiting stops at the first new paint or after 100 rounds; if there is still no
                // paint, the case throws.
                for (int round = 0; painted->count() == before && round < kMostPaintRounds;
                     ++round) {
                    QApplication::processEvents();
                }
                if (painted->count() == before) {
                    throw std::runtime_error("the report table was not painted");
                }
            })};
}

RatioCase ReportBench::pdf(const char* name) {
    return savedFile(name, kPrintTarget, "events.pdf", &TForm1::Pdf1Click);
}

RatioCase ReportBench::workbook(const char* name) {
    return savedFile(name, kWorkbookTarget, "events.xlsx", &TForm1::Xlsx1Click);
}

// From the start of `orv_report export` to its file closed, against the event window's
// "Построить" and "Сохранить .xlsx..." in the program already running, both of the same rows.
RatioCase ReportBench::exportProgram(const char* name) {
    requireEventReport();
    const QString windowFile = output_.filePath("window.xlsx");
    const QString exportFile = output_.filePath("export.xlsx");
    // Run as: export events --lamp all --format xlsx -o <export file> --host <host>.
    const QStringList arguments = {
        "export", "events", "--lamp",   "all",    "--format",
        "xlsx",   "-o",     exportFile, "--host", QString::fromStdString(options_.host)};
    const QString program = QString::fromStdString(options_.reportProgram);
    // Here the window's build and save is the reference and the fresh program is ours, so the
    // ratio is the export's time divided by the window's.
    TimedRun windowBuildAndSave = timedClick([this, windowFile] {
        eventWindow_->BitBtn1Click();
        requireRows("the event report", kEventLimit);
        recorder_.fileNames.push_back(windowFile);
        form_->Xlsx1Click();
        requireNoMessage("the window's .xlsx");
    });
    TimedRun exported = timedClick([program, arguments] {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        // With no timeout the wait lasts as long as the export does; a crash or any exit code
        // other than 0 throws.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            throw std::runtime_error("orv_report export failed with status " +
                                     std::to_string(process.exitCode()));
        }
    });
    return {name, kExportTarget, std::move(windowBuildAndSave), std::move(exported)};
}

// A save command of the main window on the event report, its file dialog answered.
RatioCase ReportBench::savedFile(const char* name, double target, const char* fileName,
                                 void (TForm1::*save)()) {
    requireEventReport();
    const QString path = output_.filePath(fileName);
    return {name, target, bareFetchOf(eventStatement_), timedClick([this, path, save, name] {
                // The path is queued before every save, since each run asks for a file name again.
                recorder_.fileNames.push_back(path);
                (form_.get()->*save)();
                requireNoMessage(name);
            })};
}

TableRow ReportBench::peakMemory(const char* name) {
    // The baseline runs the probe with no arguments.
    return probeAgainstTexts(name, {}, {"event-report", options_.host}, kMemoryTarget);
}

// Against the same program drawing the PDF of a table without rows.
TableRow ReportBench::pdfPeakMemory(const char* name) {
    return probeAgainstTexts(name, {"empty-pdf"}, {"event-pdf", options_.host}, kMemoryTarget,
                             "above the PDF of an empty table");
}

// Against the same program building the report and writing nothing.
TableRow ReportBench::workbookPeakMemory(const char* name) {
    return probeAgainstTexts(name, {"event-report", options_.host}, {"event-xlsx", options_.host},
                             kWorkbookMemoryTarget, "above the report alone");
}

TableRow ReportBench::probeAgainstTexts(const char* name,
                                        const std::vector<std::string>& baseArguments,
                                        const std::vector<std::string>& builtArguments,
                                        double target, const char* base) {
    // The result texts come from a bare fetch of the event statement, and their row count is what
    // the probe's built report must match.
    const ResultTexts texts = MeasureResultTexts(bare_, eventStatement_);
    const ProbeReport baseline = RunMemoryProbe(options_.memoryProbe, baseArguments);
    const ProbeReport built = RunMemoryProbe(options_.memoryProbe, builtArguments);
    if (built.rows != texts.rows) {
        throw std::runtime_error("the memory probe built " + std::to_string(built.rows) +
                                 " rows instead of " + std::to_string(texts.rows));
    }
    // For example, a built peak of 300 MB over a 100 MB baseline is 200 MB above. Against 80 MB of
    // texts that gives a ratio of 2.5. The difference may come out negative if the baseline peaked
    // higher.
    const double above =
        static_cast<double>(built.peakBytes) - static_cast<double>(baseline.peakBytes);
    return {name, Megabytes(static_cast<double>(texts.textBytes)) + " of result texts",
            Megabytes(above) + " " + base, above / static_cast<double>(texts.textBytes), target};
}

}  // namespace orv::bench
