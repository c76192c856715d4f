#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "random_stream.h"
#include "station_history.h"

// The lamps of a station as they stand when the period begins: their places, holders and
// batteries, and the register rows that describe them. Used by the history generator only.
namespace orv::gen::fleet {

inline constexpr int kPlacesPerRack = 60;

struct BatteryModel {
    BatteryType type;
    std::uint32_t nominal;  // mAh
    std::uint32_t voltage;  // mV
    int cells;
    double wearPerCycle;  // capacity lost per charge cycle, as a fraction
};

struct Employee {
    Crew crew;
    int personnelNumber = 0;
    int shift = 0;  // 0, 1 or 2
    int rotaOffset = 0;
};

struct Battery {
    const BatteryModel* model = nullptr;
    Stamp installedAt;
    double healthWhenNew = 1.0;
    double wearPerCycle = 0.0;
    std::optional<int> number;
};

struct Lamp {
    Lamp(int index, std::uint64_t seed) : index(index), random(seed, index) {}

    int index;
    RandomStream random;  // everything about this lamp is drawn from here
    std::string tabNum;
    std::uint64_t fabNum = 0;
    std::uint32_t rack = 0;
    std::uint32_t place = 0;
    std::optional<Employee> employee;
    Battery battery;
    std::optional<int> lostOnDay;  // taken out that day and never brought back
    bool sampled = false;          // also fills the small battery and cell tables

    // What the period has done to it so far.
    bool gone = false;
    bool replacedBatteryInUse = false;  // the battery it had before the one fitted in the period
    bool capacityAlarmActive = false;
    std::uint32_t cycles = 0;
    std::uint32_t tests = 0;
    std::optional<Stamp> lastActivity;
    std::optional<CapacityTestRow> latestTest;
    std::optional<ChargeRow> latestCharge;

    std::optional<Crew> crew() const {
        return employee ? std::optional<Crew>(employee->crew) : std::nullopt;
    }
    std::optional<int> personnelNumber() const {
        return employee ? std::optional<int>(employee->personnelNumber) : std::nullopt;
    }
    int tip() const { return static_cast<int>(battery.model->type); }
    // When its holder's shift starts, or when a spare lamp is usually dealt with.
    std::chrono::seconds usualSlot() const;
};

struct Fleet {
    std::vector<Lamp> lamps;
    std::vector<WorkerRow> workers;  // in time order
    std::vector<BatteryChangeRow> batteryChanges;
    std::vector<BatteryParametersRow> batteryParameters;
    std::vector<BatteryParametersRow> batteryParameterLog;
};

Fleet buildFleet(const HistoryOptions& options);

inline std::chrono::seconds randomSeconds(RandomStream& random, std::chrono::seconds low,
                                          std::chrono::seconds high) {
    return std::chrono::seconds(random.between(low.count(), high.count()));
}

}  // namespace orv::gen::fleet
