// orv_board_bench: the live board "В шахте" on a station with a long history, against the bare
// client library on the same server. bench/run fills the station and runs it after the reports.
//
//   orv_board_bench [--host HOST[:PORT]] [--rounds N]
//
// The first load of a 24-hour board against the bare fetch of the events it reads (the window's
// and the older removals never put back) and against a full scan of `event`; a refresh after 100
// new events, stored by a second connection as the station would, against the first load.
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

#include <cstdio>
#include <iostream>
#include <random>
#include <stdexcept>

#include "Unit1.h"
#include "UnitNOW.h"
#include "bare_fetch.h"
#include "board_source.h"
#include "messages.h"
#include "offscreen_windows.h"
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
        if (!report::WaitForBoard(board_->feed()) || !board_->feed().snapshot().succeeded) {
            throw std::runtime_error("the board did not refresh: " +
                                     board_->feed().snapshot().errorText);
        }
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
    if (!orv::bench::ReadRunOptions(argc, argv, false, options)) {
        std::fputs("usage: orv_board_bench [--host HOST[:PORT]] [--rounds N]\n", stderr);
        return 2;
    }
    const orv::bench::OffscreenWindows offscreen;
    QApplication application(argc, argv);
    try {
        orv::bench::BoardBench bench(options.host);
        std::cout << "Station: " << bench.Summary() << "; " << options.rounds
                  << " rounds, medians.\n\n";
        orv::bench::PrintRatioTable(std::cout, bench.Run(options.rounds));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orv_board_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
