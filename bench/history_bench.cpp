// orv_history_bench: the reports a lamp room asks for every day (one day, one lamp, one month)
// on a station of long history, first on its bare tables, then with the secondary indexes, and
// the building of those indexes while the station goes on writing. bench/history generates the
// stations and prints the table; this program measures one station and prints lines of
//   case <TAB> indexed (0 or 1) <TAB> name <TAB> reference seconds <TAB> our seconds
//   build <TAB> seconds <TAB> inserts per second idle <TAB> inserts per second during the build
//
//   orv_history_bench [--host HOST[:PORT]] [--rounds N]
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Unit1.h"
#include "UnitCacc.h"
#include "UnitLSVET.h"
#include "UnitR.h"
#include "bare_fetch.h"
#include "capacity_report.h"
#include "event_report.h"
#include "messages.h"
#include "offscreen_windows.h"
#include "ratio_table.h"
#include "removed_lamps.h"
#include "run_options.h"
#include "schema_indexes.h"
#include "station_event.h"
#include "window_lookup.h"

namespace orv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The station's writes are measured this long with nothing else running.
constexpr auto kIdleInsertSpan = std::chrono::seconds(5);

// Parses ISO text such as the result of MAX(Date); text that is not an ISO date gives an invalid
// QDate.
QDate dateOf(const std::string& text) {
    return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
}

// A station's server writing one event per statement, as it does, from a connection of its
// own; counts what it wrote.
class StationWriter {
  public:
    explicit StationWriter(std::string host) : host_(std::move(host)) {}
    // Stopping here joins the thread before it is destroyed, since destroying a joinable
    // std::thread ends the program.
    ~StationWriter() { stop(); }

    // stop() first joins any earlier run, because assigning to a still-joinable thread_ would end
    // the program; the count and flag are reset before the new thread can read them.
    void start() {
        stop();
        written_ = 0;
        running_ = true;
        thread_ = std::thread([this] { write(); });
    }

    // The events written since start().
    std::uint64_t stop() {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
        return written_;
    }

  private:
    // The connection is opened on the writer's own thread. If it cannot connect, the loop never
    // runs and the count stays zero, so the rate printed for that pass is 0.
    void write() {
        MysqlConnection connection;
        if (!connection.connect(host_, "root", "", "orvbase")) {
            return;
        }
        for (std::uint64_t n = 0; running_; ++n) {
            // n numbers the statements, including the failed ones; only inserts the server
            // accepted are counted.
            const std::string statement = StationEventInsert(n);
            if (connection.execute(statement)) {
                ++written_;
            }
        }
    }

    std::string host_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> written_{0};
};

// Compares two routes to the same rows: bare_ fetches each report's statement directly as the
// reference, and form_ runs the report program's windows as ours. main calls measureReports, then
// buildIndexes, then measureReports again.
class HistoryBench {
  public:
    HistoryBench(std::string host, int rounds)
        : host_(std::move(host)), rounds_(rounds), form_(std::make_unique<report::TForm1>()) {
        // A failed connection throws, so HistoryBench is never left half-built; main reports the
        // error and returns 1.
        if (!bare_.connect(host_, "root", "", "orvbase")) {
            throw std::runtime_error("cannot connect to " + host_ + ": " + bare_.errorText());
        }
        // day_ must be set before isoDay() is used on the next lines. Both lamps are the lowest
        // TabNum that matches, so repeated runs on the same station pick the same lamp.
        day_ = dateOf(SingleValue(bare_, "SELECT MAX(Date) FROM event"));
        eventLamp_ = SingleValue(bare_, "SELECT TabNum FROM event WHERE Date = '" + isoDay() +
                                            "' AND KSOB = 12297 ORDER BY TabNum LIMIT 1");
        testedLamp_ = SingleValue(bare_, "SELECT TabNum FROM AccumDIS WHERE Date >= '" +
                                             isoDay(-30) + "' ORDER BY TabNum LIMIT 1");
    }

    void measureReports(bool indexed) {
        // Each pass reconnects the report program, so the indexed pass starts from a fresh
        // connection just as the bare pass does.
        connectForm();
        const std::vector<RatioCase> cases = {
            eventReport("event report, all lamps, one day", false),
            eventReport("event report, one lamp, one day", true),
            capacityReport("battery capacity, one lamp, one month"),
            removedLamps("removed lamps, one day"),
        };
        for (const RatioCase& c : cases) {
            const Samples samples = measure(c);
            std::printf("case\t%d\t%s\t%.6f\t%.6f\n", indexed ? 1 : 0, c.name.c_str(),
                        samples.reference, samples.ours);
            std::fflush(stdout);
            // Any message box raised by a case throws, which also skips every case after it.
            requireNoMessage(c.name);
        }
    }

    // Builds the indexes while the station writes; prints the time and both insert rates.
    void buildIndexes() {
        // The idle rate is the count over five seconds: 2500 inserts / 5.0 s = 500 per second. The
        // rate during the build divides by the build time instead.
        StationWriter writer(host_);
        writer.start();
        std::this_thread::sleep_for(kIdleInsertSpan);
        const double idleRate = writer.stop() / seconds(kIdleInsertSpan);

        MysqlConnection builder;
        if (!builder.connect(host_, "root", "", "orvbase")) {
            throw std::runtime_error("cannot connect: " + builder.errorText());
        }
        schema::IndexRun run;
        // Any index error throws out of createMissingIndexes, and writer's destructor then joins
        // the thread while the stack unwinds.
        run.failed = [](unsigned number, const std::string& text, std::string_view tag) {
            throw std::runtime_error(std::string(tag) + std::to_string(number) + " " + text);
        };
        writer.start();
        const double built = SecondsOf([&] { schema::createMissingIndexes(builder, run); });
        const double duringRate = writer.stop() / built;
        // Runs only after both writer passes have stopped, so no writer insert follows it; its
        // result is not checked.
        builder.execute(StationEventsDelete());
        std::printf("build\t%.3f\t%.1f\t%.1f\n", built, idleRate, duringRate);
        std::fflush(stdout);
    }

  private:
    struct Samples {
        double reference;
        double ours;
    };

    static double seconds(Clock::duration span) {
        return std::chrono::duration<double>(span).count();
    }

    // isoDay(-30) gives the day thirty days before day_, which starts the month window used for
    // testedLamp_ and for the capacity report.
    std::string isoDay(int offset = 0) const {
        return day_.addDays(offset).toString(Qt::ISODate).toStdString();
    }

    // A fresh connection of the report program, as after starting it on this database.
    void connectForm() {
        // host_ keeps any :PORT as given on the command line.
        control<QLineEdit>(form_.get(), "EditHOST").setText(QString::fromStdString(host_));
        form_->BitBtn3Click();
        requireNoMessage("connecting the report program");
    }

    Samples measure(const RatioCase& c) const {
        // Runs each side rounds_ times and keeps only the medians.
        const Medians medians = MeasureMedians(c, rounds_);
        return {medians.reference, medians.ours};
    }

    TimedRun bareFetchOf(std::string statement) {
        // The statement is moved into the closure, so the returned TimedRun owns its own copy
        // after the caller's string is gone.
        return [this, statement = std::move(statement)] {
            return SecondsOf([&] { BareFetch(bare_, statement); });
        };
    }

    static TimedRun timedClick(std::function<void()> click) {
        return [click = std::move(click)] { return SecondsOf(click); };
    }

    RatioCase eventReport(const char* name, bool oneLamp) {
        // window belongs to form_ and is captured by reference; form_ outlives the cases, which
        // exist only for the duration of measureReports.
        auto& window = ownedWindow<report::TFormRAP>(form_.get(), "FormRAP");
        report::EventFilter filter;
        filter.startDate = day_;
        filter.endDate = day_;
        // When oneLamp is false the lamp number is still filled in, but the check box leaves it
        // unused; the same filter builds the reference statement and fills the window.
        filter.checkNum = oneLamp;
        filter.lampNumber = eventLamp_;
        return {name, 1.0, bareFetchOf(report::BuildEventStatement(filter).statement),
                timedClick([this, &window, filter] {
                    control<QDateEdit>(&window, "DateTimePicker1").setDate(filter.startDate);
                    control<QDateEdit>(&window, "DateTimePicker2").setDate(filter.endDate);
                    control<QCheckBox>(&window, "CheckNUM").setChecked(filter.checkNum);
                    control<QLineEdit>(&window, "Edit1")
                        .setText(QString::fromStdString(filter.lampNumber));
                    window.BitBtn1Click();
                })};
    }

    RatioCase capacityReport(const char* name) {
        auto& window = ownedWindow<report::TFormCACC>(form_.get(), "FormCACC");
        report::CapacityFilter filter;
        // One month back: the window runs from day_ minus 30 days through day_, the same span used
        // to choose testedLamp_.
        filter.startDate = day_.addDays(-30);
        filter.endDate = day_;
        filter.checkAll = false;
        filter.checkLast = false;
        filter.lampNumber = testedLamp_;
        return {name, 1.0, bareFetchOf(report::BuildCapacityStatement(filter)),
                timedClick([&window, filter] {
                    control<QDateEdit>(&window, "DateTimePicker1").setDate(filter.startDate);
                    control<QDateEdit>(&window, "DateTimePicker2").setDate(filter.endDate);
                    control<QCheckBox>(&window, "CheckALL").setChecked(false);
                    control<QCheckBox>(&window, "CheckLAST").setChecked(false);
                    control<QLineEdit>(&window, "Edit1")
                        .setText(QString::fromStdString(filter.lampNumber));
                    window.BitBtn1Click();
                })};
    }

    RatioCase removedLamps(const char* name) {
        auto& window = ownedWindow<report::TFormLSVET>(form_.get(), "FormLSVET");
        // Lamps removed from 00:00 to 23:59 on day_ and put back by 23:59 that day; the click sets
        // only the window's three dates.
        const report::RemovedLampsFilter filter{day_, "00:00", day_, "23:59", day_, "23:59"};
        return {name, 1.0, bareFetchOf(report::BuildRemovedLampsStatement(filter).statement),
                timedClick([&window, filter] {
                    control<QDateEdit>(&window, "DateTimePicker1").setDate(filter.removedFrom);
                    control<QDateEdit>(&window, "DateTimePicker2").setDate(filter.removedTo);
                    control<QDateEdit>(&window, "DateTimePicker3").setDate(filter.putBackUntil);
                    window.BitBtn1Click();
                })};
    }

    void requireNoMessage(const std::string& step) const {
        // shown accumulates every message box; the exception names the step and lists the texts
        // joined by " | ".
        if (!recorder_.shown.empty()) {
            throw std::runtime_error(step +
                                     " showed: " + recorder_.texts().join(" | ").toStdString());
        }
    }

    std::string host_;
    int rounds_;
    // Declared before form_, so it is constructed before the report program and destroyed after
    // it.
    MessageRecorder recorder_;
    std::unique_ptr<report::TForm1> form_;
    // Used only for the reference fetches, separate from the report program's own connection.
    MysqlConnection bare_;
    QDate day_;
    std::string eventLamp_;
    std::string testedLamp_;
};

}  // namespace
}  // namespace orv::bench

int main(int argc, char** argv) {
    orv::bench::RunOptions options;
    // Set before ReadRunOptions, so 3 rounds are used when --rounds is not given.
    options.rounds = 3;
    if (!orv::bench::ReadRunOptions(argc, argv, false, options)) {
        std::fputs("usage: orv_history_bench [--host HOST[:PORT]] [--rounds N]\n", stderr);
        return 2;
    }
    // Constructed before the QApplication, so it is destroyed after it.
    const orv::bench::OffscreenWindows offscreen;
    QApplication application(argc, argv);
    try {
        // The order matters: the bare pass, then the build under writes, then the indexed pass;
        // any exception stops the run with exit code 1.
        orv::bench::HistoryBench bench(options.host, options.rounds);
        bench.measureReports(false);
        bench.buildIndexes();
        bench.measureReports(true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orv_history_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
