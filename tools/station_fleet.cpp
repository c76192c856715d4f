/*
 * Builds a station's lamps as they stand when the period begins, together with the register rows
 * that describe them. A separate layout stream shuffles the lamp indices and picks which lamps are
 * spare, which have a former holder and which get lost. Each lamp then draws, from its own stream,
 * its numbers and place, a holder with worker cards unless it is spare, and a battery. Sampled
 * lamps also get battery-parameter rows. FleetBuilder gathers every row in one Fleet that build
 * moves out, so a builder builds once. Only worker rows are sorted by time.
 */
#include "station_fleet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "name_book.h"

namespace orv::gen::fleet {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::seconds;

// A separate stream decides who is spare, lost or listed twice, whatever the lamps draw.
constexpr std::uint64_t kLayoutStream = 0xFFFF'FFFF'0000'0002ull;

// Share of assigned lamps that get lost, rounded up: 50 assigned lamps give ceil(1.5) = 2, and 0
// assigned give 0.
constexpr double kLostLampShare = 0.03;
constexpr double kFemaleChance = 0.12;
// Batteries are installed up to 5 * 365 = 1825 days before the period's last day.
constexpr int kInstallationYears = 5;
// About twenty lamps also fill the small battery and cell tables, whatever the station's size.
constexpr int kSampleLampTarget = 20;

// Fields are type, nominal mAh, mV, cells and wear per cycle. For example, NiCd loses 0.00025 of
// its capacity per cycle, so 1000 cycles cost a quarter of it.
constexpr std::array<BatteryModel, 4> kBatteryModels = {{
    {BatteryType::NiCd, 10000, 3600, 3, 0.00025},
    {BatteryType::NiMh, 11000, 3600, 3, 0.0004},
    {BatteryType::LiIon, 6600, 3700, 1, 0.0003},
    {BatteryType::Refillable, 8000, 4000, 2, 0.0007},
}};
// How common each model is among the lamps, in the order above.
constexpr std::array<unsigned, kBatteryModels.size()> kBatteryWeights = {35, 30, 25, 10};
// Weights for the three shifts, picked by index and matching kShiftStarts: 06:00 for 45, 14:00 for
// 35 and 22:00 for 20.
constexpr std::array<unsigned, 3> kShiftWeights = {45, 35, 20};
constexpr std::array<hours, 3> kShiftStarts = {hours(6), hours(14), hours(22)};
// Spare lamps have no holder, so they use this fixed 08:00 slot instead of a shift start.
constexpr hours kSpareLampSlot{8};

// Returns count decimal digits, where leading zeros are allowed. A count of zero or less gives an
// empty string.
std::string digits(RandomStream& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += static_cast<char>('0' + random.below(10));
    }
    return text;
}

// Same as digits, but with uppercase hexadecimal characters.
std::string hexDigits(RandomStream& random, int count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kHex[random.below(16)];
    }
    return text;
}

// A Fisher–Yates shuffle of 0..count-1. Each step swaps position i with a position drawn from
// below(i + 1), so a count of 0 or 1 returns the identity.
std::vector<int> shuffledIndices(int count, RandomStream& random) {
    std::vector<int> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    for (int i = count - 1; i > 0; --i) {
        std::swap(indices[i], indices[random.below(i + 1)]);
    }
    return indices;
}

// Keeps a reference to the options, so they must outlive the builder.
class FleetBuilder {
  public:
    explicit FleetBuilder(const HistoryOptions& options)
        : options_(options), start_(options.periodStart()), end_(options.periodEnd()) {}

    // Spares take the front of the shuffled order, duplicates come next and lost lamps come from
    // the tail. For example, 250 lamps with 2 spare and 2 duplicates gives assigned 248 and lost
    // ceil(7.44) = 8. That makes order[0..1] spare, order[2..3] duplicated and order[242..249]
    // lost. Because lost never exceeds assigned, a lost lamp is never a spare.
    Fleet build() {
        const int count = options_.lamps;
        RandomStream layout(options_.seed, kLayoutStream);
        const std::vector<int> order = shuffledIndices(count, layout);
        const int spare = std::clamp(options_.spareLamps, 0, count);
        const int assigned = count - spare;
        const int duplicates = std::clamp(options_.duplicateWorkers, 0, assigned);
        const int lost = static_cast<int>(std::ceil(assigned * kLostLampShare));

        std::vector<Lamp>& lamps = fleet_.lamps;
        lamps.reserve(count);
        for (int index = 0; index < count; ++index) {
            lamps.emplace_back(index, options_.seed);
        }
        std::vector<bool> isSpare(count, false), isDuplicate(count, false);
        for (int i = 0; i < spare; ++i) {
            isSpare[order[i]] = true;
        }
        for (int i = spare; i < spare + duplicates; ++i) {
            isDuplicate[order[i]] = true;
        }
        for (int i = count - lost; i < count; ++i) {
            // Each lost lamp gets a day drawn from [0, days) on the layout stream, so the lamps'
            // own streams are left untouched.
            lamps[order[i]].lostOnDay = static_cast<int>(layout.below(options_.days));
        }

        // About 20 sampled lamps: 250 lamps give stride 12 and sample indices 6, 18, …, 246, which
        // is 21 lamps. Below 40 lamps the stride is 1 and every lamp is sampled.
        const int sampleStride = std::max(1, count / kSampleLampTarget);
        // All four steps draw from lamp.random, so reordering them changes every later value for
        // that lamp.
        for (Lamp& lamp : lamps) {
            describeLamp(lamp, sampleStride);
            if (!isSpare[lamp.index]) {
                hireEmployee(lamp, isDuplicate[lamp.index]);
            }
            fitBattery(lamp);
            if (lamp.sampled) {
                recordBatteryParameters(lamp);
            }
        }
        // The sort is stable, so a former holder's card, pushed first, stays ahead of any card
        // with the same stamp.
        std::stable_sort(fleet_.workers.begin(), fleet_.workers.end(),
                         [](const WorkerRow& a, const WorkerRow& b) { return a.at < b.at; });
        return std::move(fleet_);
    }

    // The tab number is index + 1 padded to six digits. fabNum is 3100000000 + index * 10 + one
    // digit, so index 7 gives 3100000070..079 and no two lamps share a value. Rack and place are
    // 1-based: index 60 gives rack 2, place 1.
    static void describeLamp(Lamp& lamp, int sampleStride) {
        lamp.tabNum = lampNumber(lamp.index);
        lamp.fabNum =
            3'100'000'000ull + static_cast<std::uint64_t>(lamp.index) * 10 + lamp.random.below(10);
        lamp.rack = static_cast<std::uint32_t>(lamp.index / kPlacesPerRack + 1);
        lamp.place = static_cast<std::uint32_t>(lamp.index % kPlacesPerRack + 1);
        lamp.sampled = lamp.index % sampleStride == sampleStride / 2;
    }

    // Index 5 gets personnel numbers 10015..10017. A former holder uses 900000 + index instead, so
    // the old card keeps the same tab number but carries a different personnel number.
    void hireEmployee(Lamp& lamp, bool hasFormerHolder) {
        RandomStream& random = lamp.random;
        Employee employee;
        employee.crew = {static_cast<int>(random.between(1, 4)),
                         static_cast<int>(random.between(1, 12)),
                         static_cast<int>(random.between(1, 6))};
        // Disjoint ranges per lamp keep personnel numbers unique.
        employee.personnelNumber = 10000 + lamp.index * 3 + static_cast<int>(random.below(3));
        employee.shift = static_cast<int>(random.weighted(kShiftWeights));
        // rotaOffset shifts this holder's 7-day rota; worksOn adds it to the day.
        employee.rotaOffset = static_cast<int>(random.below(7));
        lamp.employee = employee;

        // Hired 30 to 3650 days before the period start, plus 7 to 17 hours.
        const Stamp hired =
            start_ - days(random.between(30, 3650)) + randomSeconds(random, hours(7), hours(17));
        if (hasFormerHolder) {
            // Real registers keep the previous holder of a lamp: same number, older record.
            WorkerRow former = workerCard(lamp, employee.crew, 900000 + lamp.index,
                                          hired - days(random.between(100, 1000)));
            fleet_.workers.push_back(std::move(former));
        }
        fleet_.workers.push_back(workerCard(lamp, employee.crew, employee.personnelNumber, hired));
    }

    // Each optional field is drawn in a fixed order from the lamp's stream. Skipping or adding one
    // shifts every later draw for the lamp. The shares are: phone "2-NN-NN" 80 %, 8-hex-digit find
    // number 70 %, 3- or 4-digit call number 50 %, remark 15 %.
    static WorkerRow workerCard(Lamp& lamp, Crew crew, int personnelNumber, Stamp at) {
        RandomStream& random = lamp.random;
        const NameBook& book = NameBook::instance();
        PersonName person = book.draw(random, random.chance(kFemaleChance));
        WorkerRow row;
        row.at = at;
        row.tabNum = lamp.tabNum;
        row.famile = std::move(person.surname);
        row.name = std::move(person.firstName);
        row.patron = std::move(person.patronymic);
        row.crew = crew;
        if (random.chance(0.8)) {
            row.wtel = "2-" + digits(random, 2) + "-" + digits(random, 2);
        }
        row.wtbnum = personnelNumber;
        if (random.chance(0.7)) {
            row.numFind = hexDigits(random, 8);
        }
        if (random.chance(0.5)) {
            row.numCall = digits(random, static_cast<int>(random.between(3, 4)));
        }
        if (random.chance(0.15)) {
            row.comment = random.pick(book.remarks());
        }
        return row;
    }

    // installedAt counts back 0 to 1825 days from the start of the period's last day, then adds 8
    // to 20 hours. A battery older than the period gets a cycle count from its age. One fitted
    // inside the period leaves the lamp on a prior battery with 500 to 900 cycles until
    // installedAt, and emits a change row.
    void fitBattery(Lamp& lamp) {
        RandomStream& random = lamp.random;
        Battery& battery = lamp.battery;
        // The first four lamps get one type each, so that even a tiny station shows them all.
        const std::size_t model = lamp.index < static_cast<int>(kBatteryModels.size())
                                      ? static_cast<std::size_t>(lamp.index)
                                      : random.weighted(kBatteryWeights);
        battery.model = &kBatteryModels[model];
        battery.installedAt = std::chrono::floor<days>(end_ - seconds(1)) -
                              days(random.between(0, kInstallationYears * 365)) +
                              randomSeconds(random, hours(8), hours(20));
        // The added hours can pass end_ on the last day, so the stamp is pulled back one day.
        if (battery.installedAt >= end_) {
            battery.installedAt -= days(1);
        }
        if (battery.installedAt < start_) {
            const auto age = std::chrono::floor<days>(start_ - battery.installedAt).count();
            // Roughly 0.7 cycles per day of age, scaled by 0.8 + 0.4 * unit(). With 1000 days and
            // unit() at 0.5, that is 1000 * 0.7 * 1.0 = 700 cycles.
            lamp.cycles = static_cast<std::uint32_t>(age * 0.7 * (0.8 + 0.4 * random.unit()));
        } else {
            lamp.cycles = static_cast<std::uint32_t>(random.between(500, 900));
            lamp.replacedBatteryInUse = true;
        }
        // Gives 0.97 to 1.06 of nominal; the weak-cell case below takes 0.25 off that.
        battery.healthWhenNew = 1.0 + static_cast<double>(random.between(-30, 60)) / 1000.0;
        if (random.chance(0.05)) {
            battery.healthWhenNew -= 0.25;  // a weak cell from the start
        }
        // Each battery wears at 0.7 to 1.4 times its model's rate.
        battery.wearPerCycle = battery.model->wearPerCycle * (0.7 + 0.7 * random.unit());
        if (random.chance(0.9)) {
            // 10 % of batteries have no number, and their rows then carry idbatt 0.
            battery.number = 100000 + lamp.index;
        }
        if (lamp.replacedBatteryInUse) {
            fleet_.batteryChanges.push_back(batteryChange(lamp));
        }
    }

    // Dated at the installation time. crew stays empty for a spare lamp.
    static BatteryChangeRow batteryChange(Lamp& lamp) {
        const BatteryModel& model = *lamp.battery.model;
        BatteryChangeRow row;
        row.at = lamp.battery.installedAt;
        row.tabNum = lamp.tabNum;
        row.tip = lamp.tip();
        row.cell = model.cells;
        row.cnom = model.nominal;
        row.vnom = model.voltage;
        row.crew = lamp.crew();
        row.idbatt = static_cast<std::uint32_t>(lamp.battery.number.value_or(0));
        row.rr = static_cast<int>(lamp.random.between(0, 3));
        return row;
    }

    // BATTPARM holds what is in force; BATTLOG the way there, its last entry being the same.
    void recordBatteryParameters(Lamp& lamp) {
        RandomStream& random = lamp.random;
        const int changes = static_cast<int>(random.between(1, 3));
        Stamp at = start_ - days(random.between(200, 900));
        BatteryParametersRow row;
        for (int change = 0; change < changes; ++change) {
            at += days(random.between(10, 60)) + randomSeconds(random, hours(0), hours(8));
            // Only the first entry is marked as factory settings.
            row = batteryParameters(lamp, at, change == 0);
            fleet_.batteryParameterLog.push_back(row);
        }
        // row still holds the last entry, which is the one in force.
        fleet_.batteryParameters.push_back(std::move(row));
    }

    // Every value derives from nominal c and voltage v with integer division. NiCd (10000 mAh,
    // 3600 mV) gives idisd 2000, vmind 2880, ich1 2500 plus 0 to 200 in steps of 50, vmaxch1 4140,
    // ich2 1000, vmaxch2 4212, ichpod 200, vmaxchpod 4032, vmincnt 2988 and iminch 100.
    static BatteryParametersRow batteryParameters(Lamp& lamp, Stamp at, bool factorySettings) {
        RandomStream& random = lamp.random;
        const NameBook& book = NameBook::instance();
        const BatteryModel& model = *lamp.battery.model;
        const std::uint32_t c = model.nominal;
        const std::uint32_t v = model.voltage;
        BatteryParametersRow row;
        row.at = at;
        row.tabNum = lamp.tabNum;
        row.tip = lamp.tip();
        row.cell = model.cells;
        row.cnom = c;
        row.vnom = v;
        row.idisd = c / 5;
        row.vmind = v * 80 / 100;
        row.ich1 = c / 4 + static_cast<std::uint32_t>(random.below(5)) * 50;
        row.vmaxch1 = v * 115 / 100;
        row.timch1 = 180;
        row.ich2 = c / 10;
        row.vmaxch2 = v * 117 / 100;
        row.timch2 = 120;
        row.ichpod = c / 50;
        row.vmaxchpod = v * 112 / 100;
        row.idiscnt = c / 5;
        row.vmincnt = v * 83 / 100;
        row.delta = static_cast<std::uint32_t>(random.between(10, 20));
        row.iminch = c / 100;
        row.pflag = static_cast<int>(random.below(2));
        row.crew = lamp.crew();
        row.idbatt = static_cast<std::uint32_t>(lamp.battery.number.value_or(0));
        row.rr1 = static_cast<int>(random.below(3));
        // The factory entry always takes the first note. Later entries take a note from the rest
        // 70 % of the time.
        if (factorySettings) {
            row.comment = book.parameterNotes().front();
        } else if (random.chance(0.7)) {
            row.comment = random.pick(book.parameterNotes().subspan(1));
        }
        return row;
    }

  private:
    const HistoryOptions& options_;
    const Stamp start_;
    const Stamp end_;
    Fleet fleet_;
};

}  // namespace

// Returns the holder's shift start, for example hours(14) for shift 1, or 08:00 for a spare lamp.
seconds Lamp::usualSlot() const {
    return employee ? seconds(kShiftStarts[employee->shift]) : seconds(kSpareLampSlot);
}

Fleet buildFleet(const HistoryOptions& options) {
    return FleetBuilder(options).build();
}

}  // namespace orv::gen::fleet
