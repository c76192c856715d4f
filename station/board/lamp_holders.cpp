/*
 * Keeps employees in two indexes, by personnel number and by registered lamp, and answers who
 * holds a removed lamp; every change takes a new version from a counter that all registers share.
 */
#include "lamp_holders.h"

#include <atomic>

namespace orv::report {

std::uint64_t LampHolders::nextVersion() {
    // One counter serves every LampHolders, so no two registers, and no two states of one
    // register, ever share a version.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void LampHolders::Clear() {
    byPersonnelNumber_.clear();
    byLamp_.clear();
    version_ = nextVersion();
}

void LampHolders::keepLater(TextIndex<Employee>& index, const std::string& key,
                            const Employee& employee) {
    if (key.empty()) {
        return;
    }
    auto [found, added] = index.try_emplace(key, employee);
    // On a shared key the higher dataId replaces the stored one; an equal dataId keeps the
    // employee entered first.
    if (!added && found->second.dataId < employee.dataId) {
        found->second = employee;
    }
}

void LampHolders::PutEmployee(Employee employee) {
    version_ = nextVersion();
    keepLater(byPersonnelNumber_, employee.personnelNumber, employee);
    keepLater(byLamp_, employee.tabNum, employee);
}

const Employee* LampHolders::FindHolder(std::string_view wtbNum,
                                        std::string_view lampNumber) const {
    // A non-empty personnel number is looked up among personnel numbers only; without one, the
    // lamp number is looked up among registered lamps.
    const TextIndex<Employee>& index = wtbNum.empty() ? byLamp_ : byPersonnelNumber_;
    const std::string_view key = wtbNum.empty() ? lampNumber : wtbNum;
    if (key.empty()) {
        return nullptr;
    }
    const auto found = index.find(key);
    return found == index.end() ? nullptr : &found->second;
}

}  // namespace orv::report
