#pragma once

#include <span>
#include <string>
#include <vector>

#include "random_stream.h"

// Russian and Ukrainian names as found on a mine's staff list, already in Windows-1251 bytes.
namespace orv::gen {

struct PersonName {
    std::string surname;
    std::string firstName;
    std::string patronymic;
};

class NameBook {
  public:
    // Built once; the word lists are converted from the UTF-8 source text on first use.
    static const NameBook& instance();

    PersonName draw(RandomStream& random, bool female) const;
    // Remarks an operator types into the employee card.
    std::span<const std::string> remarks() const { return remarks_; }
    // Notes left with a change of battery parameters (at most 32 characters); the first one
    // marks the factory settings.
    std::span<const std::string> parameterNotes() const { return parameterNotes_; }

  private:
    struct Forms {
        std::string male;
        std::string female;
    };

    NameBook();

    std::vector<Forms> surnames_;
    std::vector<std::string> maleFirstNames_;
    std::vector<std::string> femaleFirstNames_;
    std::vector<Forms> patronymics_;
    std::vector<std::string> remarks_;
    std::vector<std::string> parameterNotes_;
};

}  // namespace orv::gen
