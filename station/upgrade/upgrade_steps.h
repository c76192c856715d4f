#pragma once

#include <array>
#include <string>
#include <string_view>

// What brings a database of the earlier version up to date: six columns added at their places
// and the one table that version did not create.
namespace orv::patch {

inline constexpr std::string_view kAlterTablePrefix = "ALTER TABLE ";
inline constexpr std::string_view kWorkerStepTag = "Work ";
inline constexpr std::string_view kStatcellStepTag = "TabSob ";

// The six column steps: the three of `worker` first, then the three of `event`.
inline constexpr std::size_t kWorkerStepCount = 3;
const std::array<std::string_view, 6>& columnStepFragments();

// "ALTER TABLE " followed by the fragment, sent unchanged.
std::string alterTableStatement(std::string_view fragment);

// The creation of `statcell`, the same statement orv_admin sends.
std::string statcellStatement();

}  // namespace orv::patch
