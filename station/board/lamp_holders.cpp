#include "lamp_holders.h"

namespace orv::report {

void LampHolders::Clear() {
    byPersonnelNumber_.clear();
    byLamp_.clear();
}

void LampHolders::keepLater(TextIndex<Employee>& index, const std::string& key,
                            const Employee& employee) {
    if (key.empty()) {
        return;
    }
    auto [found, added] = index.try_emplace(key, employee);
    if (!added && found->second.dataId < employee.dataId) {
        found->second = employee;
    }
}

void LampHolders::PutEmployee(Employee employee) {
    keepLater(byPersonnelNumber_, employee.personnelNumber, employee);
    keepLater(byLamp_, employee.tabNum, employee);
}

const Employee* LampHolders::FindHolder(std::string_view wtbNum,
                                        std::string_view lampNumber) const {
    const TextIndex<Employee>& index = wtbNum.empty() ? byLamp_ : byPersonnelNumber_;
    const std::string_view key = wtbNum.empty() ? lampNumber : wtbNum;
    if (key.empty()) {
        return nullptr;
    }
    const auto found = index.find(key);
    return found == index.end() ? nullptr : &found->second;
}

}  // namespace orv::report
