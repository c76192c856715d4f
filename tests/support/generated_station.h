#pragma once

#include <chrono>
#include <optional>

// Fills orvbase on the test server with a generated station history, as the demo data is made.
namespace orv::test {

struct GeneratedStation {
    int lamps = 60;
    int days = 10;
    std::chrono::year_month_day lastDay{std::chrono::year(2013) / 6 / 30};
    std::optional<double> testsPerLamp = std::nullopt;  // the generator's default when none
    bool indexed = false;  // with the secondary indexes orv_admin creates
};

// Drops and recreates orvbase with all its tables, whoever made it, then loads the history.
void loadGeneratedStation(const GeneratedStation& station);

}  // namespace orv::test
