#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "removed_lamps.h"

// Who holds a lamp that is out: the employee whose personnel number the removal carries, or,
// when it carries none, the employee registered with the lamp. An empty key matches nobody (an
// employee without a personnel number must not become the holder of every anonymous removal);
// where two employees share a key, the one registered later holds the lamp.
namespace orv::report {

struct Employee {
    std::uint64_t dataId = 0;  // the order of registration
    std::string tabNum;        // the lamp registered with the employee
    std::string surname;
    std::string name;
    std::string patronymic;
    std::string section;
    std::string team;
    std::string workPhone;
    std::string personnelNumber;
    std::string searchNumber;
    std::string alertNumber;
};

class LampHolders {
  public:
    LampHolders() = default;
    // A copy would share the version while holding other employees.
    LampHolders(const LampHolders&) = delete;
    LampHolders& operator=(const LampHolders&) = delete;

    void Clear();
    void PutEmployee(Employee employee);
    // The holder of a lamp removed with personnel number `wtbNum`; nothing when no one matches.
    const Employee* FindHolder(std::string_view wtbNum, std::string_view lampNumber) const;
    std::size_t size() const { return byPersonnelNumber_.size() + byLamp_.size(); }
    // Moves with every change and differs between any two registers: a holder looked up here
    // stands for as long as the version does.
    std::uint64_t version() const { return version_; }

  private:
    static std::uint64_t nextVersion();

    static void keepLater(TextIndex<Employee>& index, const std::string& key,
                          const Employee& employee);

    TextIndex<Employee> byPersonnelNumber_;
    TextIndex<Employee> byLamp_;
    std::uint64_t version_ = nextVersion();
};

}  // namespace orv::report
