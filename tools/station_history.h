#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The history a lamp station's server would have written over a period: employees, the event
// log, capacity tests, charges and the battery tables, as plain rows. The same options and seed
// always give the same rows, byte for byte.
namespace orv::gen {

using Stamp = std::chrono::sys_seconds;
using Day = std::chrono::sys_days;

// Event codes as the station writes them into event.KSOB.
namespace code {
// A lamp's day: taken out, put back, started, then charged or checked.
inline constexpr std::uint32_t kLampTakenOut = 0x3009;
inline constexpr std::uint32_t kBatteryConnected = 0x3001;
inline constexpr std::uint32_t kStart = 0x3010;
inline constexpr std::uint32_t kStartCycle = 0x3011;  // discharges before charging
inline constexpr std::uint32_t kOperatorStart = 0x3030;
inline constexpr std::uint32_t kOperatorStartCycle = 0x3031;
inline constexpr std::uint32_t kDischarge = 0x3002;
inline constexpr std::uint32_t kDischargeDone = 0x3402;
inline constexpr std::uint32_t kCharge = 0x3004;
inline constexpr std::uint32_t kChargeDone = 0x3404;
inline constexpr std::uint32_t kTrickleCharge = 0x3006;
inline constexpr std::uint32_t kLampReady = 0x3108;
inline constexpr std::uint32_t kBatteryCheck = 0x3202;
inline constexpr std::uint32_t kControlDischarge = 0x3102;
inline constexpr std::uint32_t kControlDischargeDone = 0x3502;
inline constexpr std::uint32_t kBatteryCheckDone = 0x3008;
inline constexpr std::uint32_t kStopped = 0x3015;
inline constexpr std::uint32_t kOperatorStopped = 0x3035;
inline constexpr std::uint32_t kChargeModeChanged = 0x3050;

// Alarms: the end of one is its code + kAlarmEndOffset, an operator's reset (where the station
// offers one) its code + kAlarmResetOffset.
inline constexpr std::uint32_t kAlarmEndOffset = 0x1000;
inline constexpr std::uint32_t kAlarmResetOffset = 0x3000;
inline constexpr std::uint32_t kStationAlarms[] = {0x1001, 0x1002};  // power, per rack
inline constexpr std::uint32_t kPlaceAlarms[] = {0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008,
                                                 0x1009, 0x1010, 0x1012, 0x1014, 0x1015};
inline constexpr std::uint32_t kCapacityAlarm = 0x1011;  // capacity below 80 % of nominal
inline constexpr std::uint32_t kAlarmResets[] = {0x4010, 0x4011, 0x4012};

// The station and its server.
inline constexpr std::uint32_t kLinkLost = 0x1040;
inline constexpr std::uint32_t kLinkRestored = 0x2040;
inline constexpr std::uint32_t kControllerOn = 0x2020;
inline constexpr std::uint32_t kServerStopped = 0x4000;
inline constexpr std::uint32_t kServerStarted = 0x4001;
inline constexpr std::uint32_t kStateFree = 0x5000;
inline constexpr std::uint32_t kStateConnected = 0x5001;
inline constexpr std::uint32_t kStateNoLink = 0x5002;
}  // namespace code

// Battery types as stored in the Tip columns.
enum class BatteryType : int { NiCd = 1, NiMh = 2, LiIon = 3, Refillable = 4 };

struct HistoryOptions {
    int lamps = 300;
    int days = 30;
    Day lastDay{};
    // Where the last day is cut off; a full day unless the period ends mid-shift.
    std::chrono::seconds endOfLastDay = std::chrono::hours(24);
    std::uint64_t seed = 1;
    double testsPerLamp = 1.0;  // capacity tests per lamp over the whole period, on average
    int spareLamps = 3;         // lamps without an employee
    int duplicateWorkers = 2;   // lamps whose earlier employee is still listed in worker

    Stamp periodStart() const;
    Stamp periodEnd() const;
};

// The settings a station of the given size gets when nothing else is asked for.
HistoryOptions defaultHistoryOptions(int lamps, int days, Day lastDay);

// Shift, section and brigade of an employee; events and tests carry them.
struct Crew {
    int st = 0;
    int uch = 0;
    int brig = 0;
    bool operator==(const Crew&) const = default;
};

struct WorkerRow {
    Stamp at;
    std::string tabNum;
    std::string famile;
    std::string name;
    std::string patron;
    Crew crew;
    std::optional<std::string> wtel;
    int wtbnum = 0;
    std::optional<std::string> numFind;
    std::optional<std::string> numCall;
    std::optional<std::string> comment;
    bool operator==(const WorkerRow&) const = default;
};

struct EventRow {
    Stamp at;
    std::optional<std::string> tabNum;  // NULL or empty for station-wide events
    std::optional<std::uint64_t> fabNum;
    std::uint32_t ksob = 0;
    std::optional<std::uint32_t> nsp1;
    std::optional<std::uint32_t> nsp2;
    std::optional<std::uint32_t> pstat;
    std::optional<int> parm1;
    std::optional<int> parm2;
    std::optional<std::uint32_t> fl;
    std::optional<Crew> crew;
    std::optional<int> wtbnum;
    bool operator==(const EventRow&) const = default;
};

// AccumDIS and BattDISREP.
struct CapacityTestRow {
    Stamp at;
    std::string tabNum;
    std::uint64_t fabNum = 0;
    std::uint32_t idis = 0;  // discharge current, mA
    std::uint32_t tdis = 0;  // discharge time, minutes
    std::uint32_t cacc = 0;  // measured capacity, mAh
    std::uint32_t cet = 0;   // nominal capacity, mAh
    int proc = 0;            // cacc * 100 / cet
    int tip = 0;
    std::optional<Crew> crew;
    int fraz = 0;
    int vreal = 0;
    int ireal = 0;
    std::optional<int> numbatt;
    bool operator==(const CapacityTestRow&) const = default;
};

// AccumCH and BATTCHREP.
struct ChargeRow {
    Stamp at;
    std::string tabNum;
    std::uint64_t fabNum = 0;
    std::uint32_t kzr = 0;
    std::uint32_t kzrb = 0;
    int tip = 0;
    std::optional<Crew> crew;
    int fzar = 0;
    int vreal = 0;
    int ireal = 0;
    int v2z = 0;
    int i2z = 0;
    std::optional<int> numbatt;
    bool operator==(const ChargeRow&) const = default;
};

struct CellStatRow {
    Stamp at;
    std::string indNum;
    std::uint64_t fabNum = 0;
    int upw = 0, uzr = 0, u5v = 0, gr = 0;
    int upwMin = 0, upwMax = 0, uzrMin = 0, uzrMax = 0;
    int u5vMin = 0, u5vMax = 0, grMin = 0, grMax = 0;
    int fln = 0;
    bool operator==(const CellStatRow&) const = default;
};

// SMENABATT: a battery put into a lamp.
struct BatteryChangeRow {
    Stamp at;
    std::string tabNum;
    int tip = 0;
    int cell = 0;
    std::uint32_t cnom = 0;
    std::uint32_t vnom = 0;
    std::optional<Crew> crew;
    std::uint32_t idbatt = 0;
    int rr = 0;
    bool operator==(const BatteryChangeRow&) const = default;
};

// BATTPARM (the parameters in force) and BATTLOG (their changes).
struct BatteryParametersRow {
    Stamp at;
    std::string tabNum;
    int tip = 0;
    int cell = 0;
    std::uint32_t cnom = 0, vnom = 0;
    std::uint32_t idisd = 0, vmind = 0;
    std::uint32_t ich1 = 0, vmaxch1 = 0, timch1 = 0;
    std::uint32_t ich2 = 0, vmaxch2 = 0, timch2 = 0;
    std::uint32_t ichpod = 0, vmaxchpod = 0;
    std::uint32_t idiscnt = 0, vmincnt = 0;
    std::uint32_t delta = 0, iminch = 0;
    int pflag = 0;
    std::optional<Crew> crew;
    std::uint32_t idbatt = 0;
    int rr1 = 0;
    std::optional<std::string> comment;
    bool operator==(const BatteryParametersRow&) const = default;
};

// BattALL: one line per lamp about its battery.
struct BatterySummaryRow {
    Stamp at;
    std::string tabNum;
    Stamp installedAt;  // DATESMB and TIMESMB
    std::optional<std::uint32_t> kzr;
    std::optional<std::uint32_t> kzrb;
    std::optional<std::uint32_t> idis;
    std::optional<std::uint32_t> tdis;
    std::optional<std::uint32_t> cacc;
    std::optional<std::uint32_t> cet;
    std::optional<int> proc;
    int tip = 0;
    std::optional<Crew> crew;
    std::optional<int> numbatt;
    bool operator==(const BatterySummaryRow&) const = default;
};

// Receives the rows; within each table they come in the order the station would have written
// them, which for the logs is chronological.
class HistorySink {
  public:
    virtual ~HistorySink() = default;
    virtual void addWorker(const WorkerRow& row) = 0;
    virtual void addEvent(const EventRow& row) = 0;
    virtual void addCellStat(const CellStatRow& row) = 0;
    virtual void addCapacityTest(const CapacityTestRow& row) = 0;              // AccumDIS
    virtual void addLatestCapacityTest(const CapacityTestRow& row) = 0;        // BattDISREP
    virtual void addCharge(const ChargeRow& row) = 0;                          // AccumCH
    virtual void addLatestCharge(const ChargeRow& row) = 0;                    // BATTCHREP
    virtual void addBatteryChange(const BatteryChangeRow& row) = 0;            // SMENABATT
    virtual void addBatteryParameters(const BatteryParametersRow& row) = 0;    // BATTPARM
    virtual void addBatteryParameterLog(const BatteryParametersRow& row) = 0;  // BATTLOG
    virtual void addBatterySummary(const BatterySummaryRow& row) = 0;          // BattALL
    // Called after each simulated day, for progress display.
    virtual void dayFinished(int /*done*/, int /*total*/) {}
};

void generateHistory(const HistoryOptions& options, HistorySink& sink);

// The whole history in memory, for inspection.
struct StationHistory {
    std::vector<WorkerRow> workers;
    std::vector<EventRow> events;
    std::vector<CellStatRow> cellStats;
    std::vector<CapacityTestRow> capacityTests;
    std::vector<CapacityTestRow> latestCapacityTests;
    std::vector<ChargeRow> charges;
    std::vector<ChargeRow> latestCharges;
    std::vector<BatteryChangeRow> batteryChanges;
    std::vector<BatteryParametersRow> batteryParameters;
    std::vector<BatteryParametersRow> batteryParameterLog;
    std::vector<BatterySummaryRow> batterySummaries;
    bool operator==(const StationHistory&) const = default;
};

StationHistory generateHistoryInMemory(const HistoryOptions& options);

// The lamp's individual number as every table writes it: six digits, zero-padded.
std::string lampNumber(int lampIndex);

}  // namespace orv::gen
