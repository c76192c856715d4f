// orv_board_bench: the live board "В шахте" on a station with a long history, against the bare
// client library on the same server. bench/run fills the station and runs it after the reports.
//
//   orv_board_bench [--host HOST[:PORT]] [--rounds N] [--soak MINUTES]
//
// The first load of a 24-hour board against the bare fetch of the events it reads (the window's
// and the older removals never put back) and against a full scan of `event`; a refresh after 100
// new events, stored by a second connection as the station would, against the first load; the
// longest the window's event loop waits while the board opens and while it refreshes. With
// --soak, a live station (4 writers, ten times as fast) writes for that long while the board
// refreshes every second; each time the writers have committed, one more refresh must give the
// board a full read gives, and the memory at the end is compared with the memory after a minute.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "Unit1.h"
#include "UnitNOW.h"
#include "bare_fetch.h"
#include "board_source.h"
#include "live_station.h"
#include "messages.h"
#include "offscreen_windows.h"
#include "peak_memory.h"
#include "ratio_table.h"
#include "run_options.h"
#include "schema_indexes.h"
#include "window_lookup.h"

namespace orv::bench {
namespace {

using report::BoardMoment;

constexpr double kLoadTarget = 1.3;
constexpr double kScanTarget = 0.1;
constexpr double kRefreshTarget = 1.0 / 50;
constexpr int kNewEvents = 100;
constexpr double kLongestWaitTarget = 0.050;  // seconds

// The lamps out as "lamp#record", sorted.
std::set<std::string> lampsOut(const report::LampsOutList& lamps) {
    std::set<std::string> out;
    for (const report::LampBook::Lamp& lamp : lamps) {
        out.insert(lamp.tabNum + "#" + std::to_string(lamp.dataId));
    }
    return out;
}

// The longest time between two turns of the event loop while `work` runs it.
class EventLoopWatch {
  public:
    EventLoopWatch() {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTurn_.restart()); });
    }
    double longestSecondsOf(const std::function<void()>& work) {
        longest_ = 0;
        sinceTurn_.start();
        ticker_.start();
        work();
        ticker_.stop();
        longest_ = std::max(longest_, sinceTurn_.elapsed());
        return static_cast<double>(longest_) / 1000;
    }

  private:
    QTimer ticker_;
    QElapsedTimer sinceTurn_;
    qint64 longest_ = 0;
};

struct SoakResult {
    int bursts = 0;
    int refreshes = 0;
    std::size_t differences = 0;
    std::uint64_t events = 0;
    std::uint64_t commitsBelowCommittedIds = 0;
    std::uint64_t residentAfterMinute = 0;
    std::uint64_t residentAtEnd = 0;
};

class BoardBench {
  public:
    explicit BoardBench(const std::string& host) {
        for (MysqlConnection* db : {&bare_, &station_}) {
            if (!db->connect(host, "root", "", "orvbase")) {
                throw std::runtime_error("cannot connect to " + host + ": " + db->errorText());
            }
        }
        // The indexes "Создать базу" and "Patch" make; a station of an earlier version gets
        // its outdated ones remade.
        schema::IndexRun run;
        run.failed = [](unsigned, const std::string& text, std::string_view tag) {
            throw std::runtime_error(std::string(tag) + text);
        };
        schema::createMissingIndexes(bare_, run);
        const std::string last = SingleValue(bare_,
                                             "SELECT CONCAT(Date, ' ', Time) FROM event "
                                             "ORDER BY Date DESC, Time DESC LIMIT 1");
        now_ = QDateTime::fromString(QString::fromStdString(last), "yyyy-MM-dd HH:mm:ss");
        lamps_ = stationLamps();
        control<QLineEdit>(&form_, "EditHOST").setText(QString::fromStdString(host));
        form_.BitBtn3Click();
        board_ = &ownedWindow<report::TFormNOW>(&form_, "FormNOW");
        board_->setStationClock([this] { return now_; });
        refreshBoard();
        requireNoMessage();
    }

    std::string Summary() {
        return SingleValue(bare_, "SELECT COUNT(*) FROM event") + " events, " +
               SingleValue(bare_, "SELECT COUNT(DISTINCT TabNum) FROM event") + " lamps, " +
               std::to_string(board_->boardTable().rows.size()) + " lamps out at " +
               now_.toString("yyyy-MM-dd HH:mm:ss").toStdString();
    }

    std::vector<TableRow> Run(int rounds) {
        const RatioCase load{"board first load, 24 hours", kLoadTarget, bareEventFetch(),
                             firstLoad()};
        const RatioCase scan{"board first load / full scan of event", kScanTarget, fullScan(),
                             firstLoad()};
        const RatioCase refresh{"board refresh after 100 new events", kRefreshTarget, firstLoad(),
                                refreshAfterNewEvents()};
        std::vector<TableRow> rows;
        for (const RatioCase* ratioCase : {&load, &scan, &refresh}) {
            rows.push_back(MeasureCase(*ratioCase, rounds));
            std::cerr << "bench: " << rows.back().name << " measured\n";
        }
        return rows;
    }

    // The window's longest wait on its event loop, the worst of the rounds, while the board is
    // opened afresh and while it refreshes after new events.
    std::vector<TableRow> EventLoopWaits(int rounds) {
        EventLoopWatch watch;
        double opening = 0;
        double refreshing = 0;
        for (int round = 0; round < rounds; ++round) {
            board_->hide();
            control<QSpinBox>(board_, "SpinBACK").setValue(25);
            control<QSpinBox>(board_, "SpinBACK").setValue(24);
            opening = std::max(opening, watch.longestSecondsOf([this] {
                form_.NOWClick();
                waitForBoard();
            }));
            storeNewEvents();
            refreshing = std::max(refreshing, watch.longestSecondsOf([this] { refreshBoard(); }));
        }
        std::vector<TableRow> rows;
        for (const auto& [name, seconds] :
             {std::pair{"board opens: longest event-loop wait", opening},
              {"board refreshes: longest event-loop wait", refreshing}}) {
            rows.push_back({name, Milliseconds(kLongestWaitTarget), Milliseconds(seconds),
                            seconds / kLongestWaitTarget, 1.0});
        }
        return rows;
    }

    // A live station writes in bursts while the board refreshes every second; after each burst,
    // its writers all committed, one refresh must give what a full read gives.
    SoakResult Soak(int minutes, const std::string& host) {
        board_->setStationClock({});
        control<QSpinBox>(board_, "SpinBACK").setValue(25);
        control<QSpinBox>(board_, "SpinBACK").setValue(24);
        refreshBoard();
        gen::StationTarget target;
        target.host = host;
        SoakResult result;
        QElapsedTimer soak;
        soak.start();
        while (soak.elapsed() < minutes * 60000LL) {
            std::atomic<bool> stop{false};
            std::atomic<bool> done{false};
            gen::LiveOptions options;
            options.speed = 10;
            options.writers = 4;
            options.seed = static_cast<std::uint64_t>(result.bursts + 1);
            options.maxDuration = std::chrono::seconds(20);
            gen::LiveSummary summary;
            std::string failure;
            std::thread writers([&] {
                try {
                    summary = gen::runLiveStation(target, options, stop);
                } catch (const std::exception& error) {
                    failure = error.what();
                }
                done = true;
            });
            while (!done) {
                refreshBoard();
                ++result.refreshes;
                QThread::msleep(1000);
            }
            writers.join();
            if (!failure.empty()) {
                throw std::runtime_error("the live station failed: " + failure);
            }
            refreshBoard();
            ++result.refreshes;
            result.differences += differencesFromFullRead();
            result.events += summary.events;
            result.commitsBelowCommittedIds += summary.commitsBelowCommittedIds;
            ++result.bursts;
            if (result.residentAfterMinute == 0 && soak.elapsed() >= 60000) {
                result.residentAfterMinute = ResidentBytes();
            }
            std::cerr << "bench: soak burst " << result.bursts << ", " << summary.events
                      << " events, " << result.differences << " differences so far\n";
        }
        result.residentAtEnd = ResidentBytes();
        return result;
    }

  private:
    // The events the first load reads, fetched bare: the older removals and the window.
    TimedRun bareEventFetch() {
        const BoardMoment start = moment() - 24 * 3600;
        return [this, start] {
            return SecondsOf([&] {
                BareFetch(bare_, report::LatestBeforeWindowStatement(start));
                BareFetch(bare_, report::WindowEventsStatement(start));
            });
        };
    }
    // A column without an index: the server reads every row of the table.
    TimedRun fullScan() {
        return [this] {
            return SecondsOf([&] { BareFetch(bare_, "SELECT MAX(WTBNUM) FROM event"); });
        };
    }
    // What the user does to read the board afresh: another look-back, then back to 24 hours.
    TimedRun firstLoad() {
        return [this] {
            auto& lookBack = control<QSpinBox>(board_, "SpinBACK");
            lookBack.setValue(25);
            lookBack.setValue(24);
            return SecondsOf([&] { refreshBoard(); });
        };
    }
    TimedRun refreshAfterNewEvents() {
        return [this] {
            storeNewEvents();
            return SecondsOf([&] { refreshBoard(); });
        };
    }

    void refreshBoard() {
        board_->BitBtn1Click();
        waitForBoard();
    }

    void waitForBoard() {
        if (!report::WaitForBoard(board_->feed()) || !board_->feed().snapshot().succeeded) {
            throw std::runtime_error("the board did not refresh: " +
                                     board_->feed().snapshot().errorText);
        }
    }

    // The lamps out that differ between the board and a full read, counted both ways.
    std::size_t differencesFromFullRead() {
        report::BoardSource fresh(bare_);
        if (!fresh.Load(24 * 3600)) {
            throw std::runtime_error("the full read failed: " + fresh.errorText());
        }
        const std::set<std::string> board = lampsOut(*board_->feed().snapshot().lamps);
        const std::set<std::string> full = lampsOut(fresh.ListLampsOut());
        std::vector<std::string> differing;
        std::set_symmetric_difference(board.begin(), board.end(), full.begin(), full.end(),
                                      std::back_inserter(differing));
        for (const std::string& lamp : differing) {
            std::cerr << "bench: differs from a full read: " << lamp << "\n";
        }
        return differing.size();
    }

    // Removals and put-backs of random lamps a second apart, as the station's server stores them.
    void storeNewEvents() {
        std::string sql = "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) VALUES ";
        std::uniform_int_distribution<std::size_t> lamp(0, lamps_.size() - 1);
        for (int i = 0; i < kNewEvents; ++i) {
            now_ = now_.addSecs(1);
            const std::string& number = lamps_[lamp(random_)];
            sql += std::string(i ? ", " : "") + "('" + now_.toString("yyyy-MM-dd").toStdString() +
                   "', '" + now_.toString("HH:mm:ss").toStdString() + "', '" + number + "', " +
                   (i % 2 ? "12297" : "12289") + ", NULL)";
        }
        if (!station_.execute(sql)) {
            throw std::runtime_error(station_.errorText());
        }
    }

    // The station's own lamp numbers, so that new events move lamps the board already knows.
    std::vector<std::string> stationLamps() {
        std::vector<std::string> lamps;
        std::optional<StoredResult> result =
            bare_.query("SELECT DISTINCT TabNum FROM event WHERE TabNum <> ''");
        while (result && result->next()) {
            lamps.emplace_back(result->cell(0).value_or(""));
        }
        if (lamps.empty()) {
            throw std::runtime_error("the station has no lamps");
        }
        return lamps;
    }

    BoardMoment moment() const {
        return report::ParseBoardMoment(now_.date().toString("yyyy-MM-dd").toStdString(),
                                        now_.time().toString("HH:mm:ss").toStdString())
            .value_or(0);
    }

    void requireNoMessage() const {
        if (!recorder_.shown.empty()) {
            throw std::runtime_error(recorder_.texts().join(" | ").toStdString());
        }
    }

    MessageRecorder recorder_;
    report::TForm1 form_;
    report::TFormNOW* board_ = nullptr;
    MysqlConnection bare_;
    MysqlConnection station_;
    QDateTime now_;
    std::vector<std::string> lamps_;
    std::mt19937 random_{7};
};

}  // namespace
}  // namespace orv::bench

int main(int argc, char** argv) {
    orv::bench::RunOptions options;
    options.rounds = 5;
    if (!orv::bench::ReadRunOptions(argc, argv, false, options, true)) {
        std::fputs("usage: orv_board_bench [--host HOST[:PORT]] [--rounds N] [--soak MINUTES]\n",
                   stderr);
        return 2;
    }
    const orv::bench::OffscreenWindows offscreen;
    QApplication application(argc, argv);
    try {
        orv::bench::BoardBench bench(options.host);
        std::cout << "Station: " << bench.Summary() << "; " << options.rounds
                  << " rounds, the fastest of each.\n\n";
        std::vector<orv::bench::TableRow> rows = bench.Run(options.rounds);
        for (orv::bench::TableRow& row : bench.EventLoopWaits(options.rounds)) {
            rows.push_back(std::move(row));
        }
        orv::bench::PrintRatioTable(std::cout, rows);
        if (options.soakMinutes > 0) {
            const orv::bench::SoakResult soak = bench.Soak(options.soakMinutes, options.host);
            const double growth = soak.residentAfterMinute == 0
                                      ? 0
                                      : static_cast<double>(soak.residentAtEnd) /
                                            static_cast<double>(soak.residentAfterMinute);
            std::cout << "\nSoak, " << options.soakMinutes << " minutes: " << soak.bursts
                      << " bursts of a live station (4 writers, 10x), " << soak.events
                      << " events, " << soak.commitsBelowCommittedIds
                      << " commits below an id committed before, " << soak.refreshes
                      << " refreshes; differences from a full read after each burst: "
                      << soak.differences << " (target 0); memory after the first minute "
                      << orv::bench::Megabytes(static_cast<double>(soak.residentAfterMinute))
                      << ", at the end "
                      << orv::bench::Megabytes(static_cast<double>(soak.residentAtEnd)) << " ("
                      << growth << " times, target at most 1.1)\n";
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orv_board_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
