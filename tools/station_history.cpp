/*
 * Generates a station's register history over options.days days and hands every row to a
 * HistorySink. HistoryGenerator builds the fleet and sends the worker cards first. Each day it
 * simulates station-wide events from its own stream, then each lamp's shift, charge or test from
 * the lamp's stream. Event, capacity-test and charge rows wait in ChronologicalQueues and are
 * released in time order before the next day's start. After the last day the queues are flushed
 * and the end-of-period tables are delivered, each sorted by time. Rows stamped at or after the
 * period end never reach the sink. CollectingSink gathers everything into a StationHistory.
 */
#include "station_history.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "random_stream.h"
#include "station_fleet.h"

namespace orv::gen {
namespace {

using fleet::Battery;
using fleet::BatteryModel;
using fleet::Lamp;
using fleet::randomSeconds;
using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// A stream number above any lamp index.
constexpr std::uint64_t kStationStream = 0xFFFF'FFFF'0000'0001ull;

// Drawn only on a holder's rota days.
constexpr double kAbsenceChance = 0.04;
constexpr double kPlaceAlarmChance = 0.015;
constexpr double kModeChangeChance = 0.01;
constexpr double kPlaceStopChance = 0.015;
constexpr double kOperatorResetChance = 0.6;
constexpr double kLinkLossChance = 0.05;
constexpr double kPowerFailureChance = 0.03;
// A test result below this percent of nominal raises the capacity alarm.
constexpr int kCapacityAlarmPercent = 80;
// Only sampled lamps draw this, and only after a charge ends.
constexpr double kSampledChargeChance = 0.25;

// Charging place states written into event.PSTAT.
enum PlaceState : std::uint32_t {
    kPlaceEmpty = 0,
    kPlaceConnected = 1,
    kPlaceCharging = 2,
    kPlaceReady = 3,
    kPlaceTesting = 4,
    kPlaceFault = 5,
    kPlaceDischarging = 6,
};

// How the station starts on a lamp that was put back, and how often.
struct StartKind {
    std::uint32_t code;
    // When set, charge() runs a discharge before the main charge.
    bool dischargesFirst;
};
constexpr std::array<StartKind, 4> kStartKinds = {{
    {code::kStart, false},
    {code::kStartCycle, true},
    {code::kOperatorStart, false},
    {code::kOperatorStartCycle, true},
}};
// For example, a plain start is picked 65 % of the time and an operator start with a cycle 3 %.
constexpr std::array<unsigned, kStartKinds.size()> kStartWeights = {65, 25, 7, 3};

// Stable, so rows with equal stamps keep the order they were pushed in, such as a rack episode's
// begin before the no-link state.
template <typename Row>
void sortByTime(std::vector<Row>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.at < b.at; });
}

// Rows of one log table produced out of order (a lamp's day spills into the next one) and handed
// on in time order once no later day can produce anything earlier.
template <typename Row>
class ChronologicalQueue {
  public:
    void push(Row row) { rows_.push_back(std::move(row)); }

    // partition_point is valid only on the sorted range, so rows are sorted first. Rows stamped
    // exactly at the boundary are kept for the next release.
    template <typename Deliver>
    void releaseBefore(Stamp boundary, Deliver deliver) {
        sortByTime(rows_);
        const auto firstKept = std::partition_point(
            rows_.begin(), rows_.end(), [&](const Row& row) { return row.at < boundary; });
        std::for_each(rows_.begin(), firstKept, deliver);
        rows_.erase(rows_.begin(), firstKept);
    }

  private:
    std::vector<Row> rows_;
};

// Takes the rows by value, so callers move their vectors in.
template <typename Row, typename Deliver>
void deliverSorted(std::vector<Row> rows, Deliver deliver) {
    sortByTime(rows);
    std::for_each(rows.begin(), rows.end(), deliver);
}

// The fleet is built in the constructor from its own streams, so station_ draws do not depend on
// the fleet. options is held by reference and must outlive the generator.
class HistoryGenerator {
  public:
    HistoryGenerator(const HistoryOptions& options, HistorySink& sink)
        : options_(options),
          sink_(sink),
          start_(options.periodStart()),
          end_(options.periodEnd()),
          testChance_(options.days > 0 ? options.testsPerLamp / options.days : 0.0),
          station_(options.seed, kStationStream),
          fleet_(fleet::buildFleet(options)) {}

    // Releasing before the next day's start is valid because every later day only produces rows at
    // or after that start. A lamp's spill past midnight, from a 22:00 shift plus 9 hours, waits in
    // the queue. Stamp::max flushes what is left.
    void run() {
        for (const WorkerRow& row : fleet_.workers) {
            sink_.addWorker(row);
        }
        // Restart days are drawn once, up front, from the station stream.
        const std::vector<int> restartDays = chooseServerRestartDays();
        for (int day = 0; day < options_.days; ++day) {
            simulateStationDay(day, restartDays);
            for (Lamp& lamp : fleet_.lamps) {
                simulateLampDay(lamp, day);
            }
            releaseLogsBefore(dayStart(day + 1));
            sink_.dayFinished(day + 1, options_.days);
        }
        releaseLogsBefore(Stamp::max());
        deliverBatteryTables();
    }

  private:
    Stamp dayStart(int day) const { return start_ + days(day); }

    // ---- one day of one lamp ---------------------------------------------------------------

    void simulateLampDay(Lamp& lamp, int day) {
        if (lamp.gone) {
            return;
        }
        const Stamp slot =
            dayStart(day) + lamp.usualSlot() + randomSeconds(lamp.random, seconds(0), minutes(150));
        const bool losesLamp = lamp.lostOnDay == day;
        const bool works = losesLamp || (lamp.employee && worksOn(lamp, day));
        const bool checksToday = lamp.random.chance(testChance_);
        if (works) {
            workShift(lamp, slot, checksToday, losesLamp);
        } else if (checksToday) {
            checkBattery(lamp, slot);
        }
        // Sampled lamps measure every seventh day, offset by index, so they are staggered.
        if (lamp.sampled && (day + lamp.index) % 7 == 0) {
            measureCell(lamp, dayStart(day) + randomSeconds(lamp.random, hours(1), hours(23)));
        }
    }

    static bool worksOn(Lamp& lamp, int day) {
        // Five of every seven days: offset 3 on day 2 gives 5, which is a rest day. The absence
        // draw happens only on rota days.
        const bool rotaDay = (day + lamp.employee->rotaOffset) % 7 < 5;
        return rotaDay && !lamp.random.chance(kAbsenceChance);
    }

    // Out for the shift, back six to nine hours later, then charged or checked. The slots keep
    // a lamp's days apart: the longest day still ends hours before the next shift's take-out.
    void workShift(Lamp& lamp, Stamp out, bool checksAfterwards, bool losesLamp) {
        takeOut(lamp, out);
        // A lost lamp records only its take-out and is marked gone.
        if (losesLamp) {
            lamp.gone = true;
            return;
        }
        const Stamp back = out + randomSeconds(lamp.random, hours(6), hours(9));
        const Start start = putBack(lamp, back);
        // A test replaces the charge when the lamp is checked that day.
        const Stamp ready = checksAfterwards ? checkBattery(lamp, start.at)
                                             : charge(lamp, start.at, start.dischargesFirst);
        if (lamp.random.chance(kPlaceAlarmChance)) {
            // The alarm falls between the return and the lamp becoming ready.
            raisePlaceAlarm(lamp, back, ready);
        }
        if (lamp.random.chance(kPlaceStopChance)) {
            const std::uint32_t stop =
                lamp.random.chance(0.5) ? code::kStopped : code::kOperatorStopped;
            record(lamp, ready + randomSeconds(lamp.random, minutes(1), minutes(30)), stop,
                   kPlaceReady, std::nullopt, std::nullopt);
        }
    }

    // Fills the lamp's identity and place. crew and wtbnum stay empty for a spare lamp, and fl is
    // 0.
    EventRow lampEvent(const Lamp& lamp, Stamp at, std::uint32_t code, PlaceState state) const {
        EventRow row;
        row.at = at;
        row.tabNum = lamp.tabNum;
        row.fabNum = lamp.fabNum;
        row.ksob = code;
        row.nsp1 = lamp.rack;
        row.nsp2 = lamp.place;
        row.pstat = state;
        row.fl = 0;
        row.crew = lamp.crew();
        row.wtbnum = lamp.personnelNumber();
        return row;
    }

    void record(Lamp& lamp, Stamp at, std::uint32_t code, PlaceState state,
                std::optional<int> parm1, std::optional<int> parm2) {
        EventRow row = lampEvent(lamp, at, code, state);
        row.parm1 = parm1;
        row.parm2 = parm2;
        record(std::move(row));
    }

    // Rows at or after end_ are dropped here. The draws that made them still happened, so every
    // stream stays the same whatever the period's end.
    void record(EventRow row) {
        if (row.at < end_) {
            events_.push(std::move(row));
        }
    }

    bool withinPeriod(Stamp at) const { return at < end_; }

    // The model voltage plus a drawn offset: 3600 with (300, 600) gives about 3900 to 4200.
    int batteryVoltage(Lamp& lamp, int lowOffset, int highOffset) {
        return static_cast<int>(lamp.battery.model->voltage) +
               static_cast<int>(lamp.random.between(lowOffset, highOffset));
    }

    // Integer share of nominal: 10000 / 4 = 2500.
    static int nominalShare(const Lamp& lamp, int divisor) {
        return static_cast<int>(lamp.battery.model->nominal) / divisor;
    }

    void takeOut(Lamp& lamp, Stamp at) {
        // parm1 is the charge level 92 to 100, and parm2 is a voltage above nominal.
        const int chargeLevel = static_cast<int>(lamp.random.between(92, 100));
        record(lamp, at, code::kLampTakenOut, kPlaceEmpty, chargeLevel,
               batteryVoltage(lamp, 300, 600));
    }

    struct Start {
        Stamp at;
        bool dischargesFirst = false;
    };

    // Records the connection with a remaining level of 15 to 70 and a voltage below nominal. 5 to
    // 60 s later it records the start kind, with the tip and the cycle count (left out 10 % of the
    // time). The returned start time and discharge flag feed charge().
    Start putBack(Lamp& lamp, Stamp at) {
        RandomStream& random = lamp.random;
        const int remaining = static_cast<int>(random.between(15, 70));
        record(lamp, at, code::kBatteryConnected, kPlaceConnected, remaining,
               batteryVoltage(lamp, -300, 0));
        const StartKind& kind = kStartKinds[random.weighted(kStartWeights)];
        const Stamp started = at + randomSeconds(random, seconds(5), seconds(60));
        std::optional<int> cycleCount;
        if (!random.chance(0.1)) {
            cycleCount = static_cast<int>(lamp.cycles);
        }
        record(lamp, started, kind.code, kPlaceConnected, lamp.tip(), cycleCount);
        if (random.chance(kModeChangeChance)) {
            record(lamp, started + randomSeconds(random, minutes(1), minutes(10)),
                   code::kChargeModeChanged, kPlaceCharging, lamp.tip(), std::nullopt);
        }
        return {started, kind.dischargesFirst};
    }

    // Cycle and test counts belong to the battery: one fitted during the period starts afresh.
    static void followBatteryChange(Lamp& lamp, Stamp at) {
        if (lamp.replacedBatteryInUse && at >= lamp.battery.installedAt) {
            lamp.replacedBatteryInUse = false;
            lamp.cycles = 0;
            lamp.tests = 0;
        }
    }

    void completeCycle(Lamp& lamp, Stamp at) {
        // Work after the period end neither counts a cycle nor sets lastActivity, so the summary
        // matches the recorded rows.
        if (!withinPeriod(at)) {
            return;
        }
        followBatteryChange(lamp, at);
        ++lamp.cycles;
        lamp.lastActivity = at;
    }

    // The main charge; returns when it is done.
    Stamp chargeFully(Lamp& lamp, Stamp at) {
        record(lamp, at, code::kCharge, kPlaceCharging, nominalShare(lamp, 4),
               batteryVoltage(lamp, -200, 100));
        at += randomSeconds(lamp.random, minutes(90), minutes(180));
        record(lamp, at, code::kChargeDone, kPlaceCharging, nominalShare(lamp, 10),
               batteryVoltage(lamp, 300, 500));
        return at;
    }

    // An optional 20 to 60 minute discharge at a fifth of nominal, then the full charge. After
    // that a trickle charge at a fiftieth of nominal runs 30 to 90 minutes before the lamp is
    // ready.
    Stamp charge(Lamp& lamp, Stamp from, bool dischargesFirst) {
        RandomStream& random = lamp.random;
        Stamp at = from + randomSeconds(random, seconds(30), seconds(180));
        if (dischargesFirst) {
            record(lamp, at, code::kDischarge, kPlaceDischarging, nominalShare(lamp, 5),
                   batteryVoltage(lamp, -300, -100));
            at += randomSeconds(random, minutes(20), minutes(60));
            record(lamp, at, code::kDischargeDone, kPlaceDischarging, nominalShare(lamp, 5),
                   batteryVoltage(lamp, -900, -600));
            at += randomSeconds(random, seconds(30), seconds(120));
        }
        at = chargeFully(lamp, at);
        at += randomSeconds(random, minutes(1), minutes(3));
        record(lamp, at, code::kTrickleCharge, kPlaceCharging, nominalShare(lamp, 50),
               batteryVoltage(lamp, 400, 600));
        at += randomSeconds(random, minutes(30), minutes(90));
        record(lamp, at, code::kLampReady, kPlaceReady, 100, batteryVoltage(lamp, 500, 650));
        completeCycle(lamp, at);
        // Short-circuiting means only sampled lamps draw the 25 % chance.
        if (lamp.sampled && random.chance(kSampledChargeChance) && withinPeriod(at)) {
            recordCharge(lamp, at);
        }
        return at;
    }

    // kzr is read after completeCycle, so it includes this charge. The row is queued and also kept
    // as the lamp's latest charge.
    void recordCharge(Lamp& lamp, Stamp at) {
        RandomStream& random = lamp.random;
        const BatteryModel& model = *lamp.battery.model;
        ChargeRow row;
        row.at = at;
        row.tabNum = lamp.tabNum;
        row.fabNum = lamp.fabNum;
        row.kzr = lamp.cycles;
        row.kzrb = lamp.tests;
        row.tip = lamp.tip();
        row.crew = lamp.crew();
        row.fzar = static_cast<int>(random.between(1, 3));
        row.vreal = batteryVoltage(lamp, 500, 650);
        row.ireal = nominalShare(lamp, 4) + static_cast<int>(random.between(-50, 50));
        // Same 117 % as vmaxch2 in the battery parameters.
        row.v2z = static_cast<int>(model.voltage * 117 / 100);
        row.i2z = nominalShare(lamp, 10);
        row.numbatt = lamp.battery.number;
        charges_.push(row);
        lamp.latestCharge = std::move(row);
    }

    // A battery loses capacity with every charge cycle, at its own rate, and a test measures it
    // with some scatter. A battery fitted during the period starts from its cycle count of 0.
    double capacityShare(Lamp& lamp, Stamp at) {
        followBatteryChange(lamp, at);
        const Battery& battery = lamp.battery;
        const double worn = battery.healthWhenNew - lamp.cycles * battery.wearPerCycle;
        const double noise = static_cast<double>(lamp.random.between(-10, 10)) / 1000.0;
        return std::clamp(worn + noise, 0.3, 1.1);
    }

    // A control discharge at a fifth of the nominal capacity lasts 300 minutes when it is whole.
    std::uint32_t dischargeMinutes(Lamp& lamp, Stamp at) {
        // A share of 0.76 gives lround(228.0) = 228 minutes.
        return static_cast<std::uint32_t>(std::lround(300.0 * capacityShare(lamp, at)));
    }

    static CapacityTestRow capacityTest(Lamp& lamp, Stamp at, std::uint32_t current,
                                        std::uint32_t minutesOfDischarge) {
        RandomStream& random = lamp.random;
        const BatteryModel& model = *lamp.battery.model;
        CapacityTestRow test;
        test.at = at;
        test.tabNum = lamp.tabNum;
        test.fabNum = lamp.fabNum;
        test.idis = current;
        test.tdis = minutesOfDischarge;
        // Integer mAh: current 2000 for 228 minutes gives 7600 mAh, and against a nominal 10000
        // gives proc 76.
        test.cacc = current * minutesOfDischarge / 60;
        test.cet = model.nominal;
        test.proc = static_cast<int>(test.cacc * 100 / test.cet);
        test.tip = lamp.tip();
        test.crew = lamp.crew();
        test.fraz = static_cast<int>(random.between(0, 2));
        test.vreal =
            static_cast<int>(model.voltage * 83 / 100) + static_cast<int>(random.between(-40, 40));
        test.ireal = static_cast<int>(current) + static_cast<int>(random.between(-15, 15));
        test.numbatt = lamp.battery.number;
        return test;
    }

    // A full control discharge at a fifth of the nominal capacity, then a recharge. The
    // measured capacity is what the discharge delivered, so IDIS * TDIS / 60 = Cacc.
    Stamp checkBattery(Lamp& lamp, Stamp from) {
        RandomStream& random = lamp.random;
        const auto current = static_cast<std::uint32_t>(nominalShare(lamp, 5));
        Stamp at = from + randomSeconds(random, seconds(30), seconds(180));
        record(lamp, at, code::kBatteryCheck, kPlaceTesting, lamp.tip(),
               batteryVoltage(lamp, 300, 500));
        at += randomSeconds(random, seconds(60), seconds(180));
        record(lamp, at, code::kControlDischarge, kPlaceTesting, static_cast<int>(current),
               batteryVoltage(lamp, 300, 500));

        auto minutesOfDischarge = dischargeMinutes(lamp, at);
        // The first call already consumed a draw and may have reset the counts. If the prior
        // battery is still fitted and the discharge would end at or after installation, the call
        // is repeated at installedAt. That resets the counts, so the result reflects the new
        // battery at cycle 0.
        if (lamp.replacedBatteryInUse &&
            at + minutes(minutesOfDischarge) >= lamp.battery.installedAt) {
            // A test that ends after the battery was changed is the new battery's.
            minutesOfDischarge = dischargeMinutes(lamp, lamp.battery.installedAt);
        }
        at += minutes(minutesOfDischarge);
        CapacityTestRow test = capacityTest(lamp, at, current, minutesOfDischarge);
        record(lamp, at, code::kControlDischargeDone, kPlaceTesting, static_cast<int>(test.cacc),
               test.proc);
        judgeCapacity(lamp, at, test.proc);
        // Only a test ending inside the period is counted, queued and kept as the latest.
        if (withinPeriod(at)) {
            followBatteryChange(lamp, at);
            ++lamp.tests;
            capacityTests_.push(test);
            lamp.latestTest = std::move(test);
        }

        at = chargeFully(lamp, at + randomSeconds(random, seconds(30), seconds(120)));
        at += randomSeconds(random, minutes(1), minutes(3));
        record(lamp, at, code::kBatteryCheckDone, kPlaceReady, lamp.tip(), std::nullopt);
        at += randomSeconds(random, minutes(1), minutes(5));
        record(lamp, at, code::kLampReady, kPlaceReady, 100, batteryVoltage(lamp, 500, 650));
        // A check ends with a full charge, so it also counts a cycle.
        completeCycle(lamp, at);
        return at;
    }

    // Below 80 % of the nominal capacity the station raises an alarm, which the operator may
    // reset; otherwise it lasts until a later check finds the capacity good again.
    void judgeCapacity(Lamp& lamp, Stamp measured, int percent) {
        RandomStream& random = lamp.random;
        const Stamp at = measured + randomSeconds(random, seconds(5), seconds(30));
        if (percent < kCapacityAlarmPercent && !lamp.capacityAlarmActive) {
            EventRow alarm = lampEvent(lamp, at, code::kCapacityAlarm, kPlaceFault);
            alarm.fl = 1;
            alarm.parm1 = percent;
            alarm.parm2 = kCapacityAlarmPercent;
            record(std::move(alarm));
            lamp.capacityAlarmActive = true;
            if (random.chance(kOperatorResetChance)) {
                record(lamp, at + randomSeconds(random, minutes(5), minutes(60)),
                       code::kCapacityAlarm + code::kAlarmResetOffset, kPlaceTesting, percent,
                       std::nullopt);
                lamp.capacityAlarmActive = false;
            }
        } else if (percent >= kCapacityAlarmPercent && lamp.capacityAlarmActive) {
            record(lamp, at, code::kCapacityAlarm + code::kAlarmEndOffset, kPlaceTesting, percent,
                   std::nullopt);
            lamp.capacityAlarmActive = false;
        }
    }

    // True only if alarm + kAlarmResetOffset appears in code::kAlarmResets.
    static bool operatorCanReset(std::uint32_t alarm) {
        const std::uint32_t reset = alarm + code::kAlarmResetOffset;
        return std::ranges::find(code::kAlarmResets, reset) != std::end(code::kAlarmResets);
    }

    void raisePlaceAlarm(Lamp& lamp, Stamp from, Stamp until) {
        RandomStream& random = lamp.random;
        const std::uint32_t alarm = random.pick(std::span<const std::uint32_t>(code::kPlaceAlarms));
        // The raise time is drawn to the second across [from, until], and the clearing is capped
        // at until. The measured value is reused in the end row.
        const Stamp raised = from + seconds(random.below((until - from).count() + 1));
        const Stamp cleared =
            std::min(until, raised + randomSeconds(random, minutes(1), minutes(40)));
        const int measured = static_cast<int>(random.between(0, 9999));
        EventRow start = lampEvent(lamp, raised, alarm, kPlaceFault);
        start.fl = 1;
        start.parm1 = measured;
        start.parm2 = static_cast<int>(random.between(0, 100));
        record(std::move(start));
        const bool reset = operatorCanReset(alarm) && random.chance(kOperatorResetChance);
        const std::uint32_t end = alarm + (reset ? code::kAlarmResetOffset : code::kAlarmEndOffset);
        record(lamp, cleared, end, kPlaceConnected, measured, std::nullopt);
    }

    // around(c, s) draws c + between(-s, s). Each min and max lies below or above its drawn value
    // by a further drawn margin.
    void measureCell(Lamp& lamp, Stamp at) {
        if (!withinPeriod(at)) {
            return;
        }
        RandomStream& random = lamp.random;
        const auto around = [&](int centre, int spread) {
            return centre + static_cast<int>(random.between(-spread, spread));
        };
        CellStatRow row;
        row.at = at;
        row.indNum = lamp.tabNum;
        row.fabNum = lamp.fabNum;
        row.upw = around(12000, 300);
        row.uzr = around(static_cast<int>(lamp.battery.model->voltage * 117 / 100), 50);
        row.u5v = around(5000, 60);
        row.gr = around(28, 6);
        row.upwMin = row.upw - around(400, 100);
        row.upwMax = row.upw + around(300, 100);
        row.uzrMin = row.uzr - around(200, 50);
        row.uzrMax = row.uzr + around(60, 20);
        row.u5vMin = row.u5v - around(80, 20);
        row.u5vMax = row.u5v + around(80, 20);
        row.grMin = row.gr - around(5, 2);
        row.grMax = row.gr + around(5, 2);
        row.fln = random.chance(0.1) ? 1 : 0;
        cellStats_.push_back(row);
    }

    // ---- the station itself ----------------------------------------------------------------

    std::vector<int> chooseServerRestartDays() {
        // 1 + days / 20 restarts, so 90 days give 5. Days may repeat, and a repeated day restarts
        // once per entry.
        std::vector<int> restartDays(1 + options_.days / 20);
        for (int& day : restartDays) {
            day = static_cast<int>(station_.below(options_.days));
        }
        return restartDays;
    }

    EventRow stationEvent(Stamp at, std::uint32_t code) {
        EventRow row;
        row.at = at;
        // The station writes station-wide events sometimes with an empty number, sometimes none.
        if (station_.chance(0.5)) {
            row.tabNum = std::string();
        }
        row.ksob = code;
        row.pstat = 0;
        row.parm1 = 0;
        row.fl = 0;
        return row;
    }

    Stamp randomTimeOfDay(int day, seconds from, seconds to) {
        return dayStart(day) + randomSeconds(station_, from, to);
    }

    // The server starts 5 to 120 s into day 0. Each day then has 0 to 2 state reports on random
    // racks, a 5 % link loss and a 3 % power failure.
    void simulateStationDay(int day, const std::vector<int>& restartDays) {
        if (day == 0) {
            startServer(dayStart(0) + randomSeconds(station_, seconds(5), seconds(120)));
        }
        for (int restart : restartDays) {
            if (restart == day) {
                restartServer(randomTimeOfDay(day, hours(1), hours(23)));
            }
        }
        const int stateReports = static_cast<int>(station_.between(0, 2));
        for (int i = 0; i < stateReports; ++i) {
            const std::uint32_t state =
                station_.chance(0.5) ? code::kStateFree : code::kStateConnected;
            EventRow row =
                stationEvent(randomTimeOfDay(day, hours(0), hours(24) - seconds(1)), state);
            row.nsp1 = randomRack();
            record(std::move(row));
        }
        if (station_.chance(kLinkLossChance)) {
            loseLink(randomTimeOfDay(day, hours(0), hours(23)));
        }
        if (station_.chance(kPowerFailureChance)) {
            failPower(randomTimeOfDay(day, hours(0), hours(23)));
        }
    }

    std::uint32_t randomRack() {
        // Rounds up: 250 lamps give 249 / 60 + 1 = 5 racks, and 60 lamps give 1.
        const auto racks =
            static_cast<std::uint32_t>((options_.lamps - 1) / fleet::kPlacesPerRack + 1);
        return static_cast<std::uint32_t>(station_.between(1, racks));
    }

    void startServer(Stamp at) {
        record(stationEvent(at, code::kServerStarted));
        // The controller comes on 5 to 30 s after the server.
        record(stationEvent(at + randomSeconds(station_, seconds(5), seconds(30)),
                            code::kControllerOn));
    }

    void restartServer(Stamp at) {
        record(stationEvent(at, code::kServerStopped));
        // The server is down for 1 to 15 minutes.
        startServer(at + randomSeconds(station_, minutes(1), minutes(15)));
    }

    // Something that befalls one rack, and its end a while later.
    void rackEpisode(Stamp at, std::uint32_t begins, std::uint32_t ends, minutes longest) {
        // The begin and end rows share the rack. The begin is flagged with fl 1, and the end falls
        // 1 minute to longest later.
        const std::uint32_t rack = randomRack();
        EventRow begin = stationEvent(at, begins);
        begin.nsp1 = rack;
        begin.fl = 1;
        EventRow end = stationEvent(at + randomSeconds(station_, minutes(1), longest), ends);
        end.nsp1 = rack;
        record(std::move(begin));
        record(std::move(end));
    }

    void loseLink(Stamp at) {
        rackEpisode(at, code::kLinkLost, code::kLinkRestored, minutes(30));
        // The no-link state follows the loss by one second.
        record(stationEvent(at + seconds(1), code::kStateNoLink));
    }

    void failPower(Stamp at) {
        // The end code is the alarm plus kAlarmEndOffset.
        const std::uint32_t alarm =
            station_.pick(std::span<const std::uint32_t>(code::kStationAlarms));
        rackEpisode(at, alarm, alarm + code::kAlarmEndOffset, minutes(20));
    }

    // ---- handing the rows on ---------------------------------------------------------------

    void releaseLogsBefore(Stamp boundary) {
        events_.releaseBefore(boundary, [&](const EventRow& row) { sink_.addEvent(row); });
        capacityTests_.releaseBefore(
            boundary, [&](const CapacityTestRow& row) { sink_.addCapacityTest(row); });
        charges_.releaseBefore(boundary, [&](const ChargeRow& row) { sink_.addCharge(row); });
    }

    BatterySummaryRow batterySummary(Lamp& lamp) {
        // installedAt is always before end_, so a battery fitted in the period resets the counts
        // here even if it was never used.
        followBatteryChange(lamp, end_);
        const Battery& battery = lamp.battery;
        BatterySummaryRow row;
        // This is the later of the last activity and the installation.
        row.at = std::max(lamp.lastActivity.value_or(battery.installedAt), battery.installedAt);
        row.tabNum = lamp.tabNum;
        row.installedAt = battery.installedAt;
        // The cycle count is left out of 3 % of summaries.
        if (!lamp.random.chance(0.03)) {
            row.kzr = lamp.cycles;
        }
        row.kzrb = lamp.tests;
        if (lamp.latestTest) {
            row.idis = lamp.latestTest->idis;
            row.tdis = lamp.latestTest->tdis;
            row.cacc = lamp.latestTest->cacc;
            row.proc = lamp.latestTest->proc;
        }
        row.cet = battery.model->nominal;
        row.tip = lamp.tip();
        row.crew = lamp.crew();
        row.numbatt = battery.number;
        return row;
    }

    // Summaries draw from the lamps' streams in lamp order before sorting. Each table is then
    // delivered in time order, one after another.
    void deliverBatteryTables() {
        std::vector<CapacityTestRow> latestTests;
        std::vector<ChargeRow> latestCharges;
        std::vector<BatterySummaryRow> summaries;
        for (Lamp& lamp : fleet_.lamps) {
            if (lamp.latestTest) {
                latestTests.push_back(*lamp.latestTest);
            }
            if (lamp.latestCharge) {
                latestCharges.push_back(*lamp.latestCharge);
            }
            summaries.push_back(batterySummary(lamp));
        }
        deliverSorted(std::move(cellStats_), [&](const auto& row) { sink_.addCellStat(row); });
        deliverSorted(std::move(fleet_.batteryChanges),
                      [&](const auto& row) { sink_.addBatteryChange(row); });
        deliverSorted(std::move(fleet_.batteryParameterLog),
                      [&](const auto& row) { sink_.addBatteryParameterLog(row); });
        deliverSorted(std::move(fleet_.batteryParameters),
                      [&](const auto& row) { sink_.addBatteryParameters(row); });
        deliverSorted(std::move(latestTests),
                      [&](const auto& row) { sink_.addLatestCapacityTest(row); });
        deliverSorted(std::move(latestCharges),
                      [&](const auto& row) { sink_.addLatestCharge(row); });
        deliverSorted(std::move(summaries), [&](const auto& row) { sink_.addBatterySummary(row); });
    }

    const HistoryOptions& options_;
    HistorySink& sink_;
    const Stamp start_;
    const Stamp end_;
    const double testChance_;
    RandomStream station_;
    fleet::Fleet fleet_;

    ChronologicalQueue<EventRow> events_;
    ChronologicalQueue<CapacityTestRow> capacityTests_;
    ChronologicalQueue<ChargeRow> charges_;
    std::vector<CellStatRow> cellStats_;
};

// Appends rows in delivery order, so each vector keeps the order the generator hands on.
class CollectingSink : public HistorySink {
  public:
    explicit CollectingSink(StationHistory& history) : history_(history) {}

    void addWorker(const WorkerRow& row) override { history_.workers.push_back(row); }
    void addEvent(const EventRow& row) override { history_.events.push_back(row); }
    void addCellStat(const CellStatRow& row) override { history_.cellStats.push_back(row); }
    void addCapacityTest(const CapacityTestRow& row) override {
        history_.capacityTests.push_back(row);
    }
    void addLatestCapacityTest(const CapacityTestRow& row) override {
        history_.latestCapacityTests.push_back(row);
    }
    void addCharge(const ChargeRow& row) override { history_.charges.push_back(row); }
    void addLatestCharge(const ChargeRow& row) override { history_.latestCharges.push_back(row); }
    void addBatteryChange(const BatteryChangeRow& row) override {
        history_.batteryChanges.push_back(row);
    }
    void addBatteryParameters(const BatteryParametersRow& row) override {
        history_.batteryParameters.push_back(row);
    }
    void addBatteryParameterLog(const BatteryParametersRow& row) override {
        history_.batteryParameterLog.push_back(row);
    }
    void addBatterySummary(const BatterySummaryRow& row) override {
        history_.batterySummaries.push_back(row);
    }

  private:
    StationHistory& history_;
};

}  // namespace

Stamp HistoryOptions::periodStart() const {
    // With 30 days, the period starts 29 days before lastDay; with 1 day, it starts on lastDay
    // itself.
    return lastDay - std::chrono::days(this->days - 1);
}

Stamp HistoryOptions::periodEnd() const {
    return lastDay + endOfLastDay;
}

HistoryOptions defaultHistoryOptions(int lamps, int days, Day lastDay) {
    HistoryOptions options;
    options.lamps = lamps;
    options.days = days;
    options.lastDay = lastDay;
    // 90 days give 3 tests per lamp. With 250 lamps there are 2 spares and min(2, 248) = 2
    // duplicate cards.
    options.testsPerLamp = days / 30.0;
    options.spareLamps = lamps / 100;
    options.duplicateWorkers = std::min(2, lamps - options.spareLamps);
    return options;
}

void generateHistory(const HistoryOptions& options, HistorySink& sink) {
    HistoryGenerator(options, sink).run();
}

StationHistory generateHistoryInMemory(const HistoryOptions& options) {
    StationHistory history;
    CollectingSink sink(history);
    generateHistory(options, sink);
    return history;
}

// Index 0 gives "000001". Index 999999 gives seven digits, which still fits the 16-byte buffer.
std::string lampNumber(int lampIndex) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", lampIndex + 1);
    return text;
}

}  // namespace orv::gen
