#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

#include "battery_report.h"
#include "build_frame.h"
#include "capacity_report.h"
#include "employee_report.h"
#include "event_report.h"
#include "forecast_report.h"
#include "removed_lamps.h"

// Each report built into a frame from its filter: its name, its notes, its columns, its
// statement and its rows, in the order the report's window has always done them. The window reads
// its controls into the filter and calls these; the export without a display reads its arguments.
namespace orv::report {

// Gives the statement with its time boxes as corrected, which the window writes back.
EventStatement RunEventReport(BuildFrame& frame, const EventFilter& filter);

void RunCapacityReport(BuildFrame& frame, const CapacityFilter& filter);

// Gives the date before which a battery counts as too old, when the age criterion takes part.
std::optional<QDate> RunBatteryReport(BuildFrame& frame, const BatteryFilter& filter,
                                      const QDateTime& now);

// `lamps` keeps each lamp's latest event, which the employee search reads afterwards.
RemovedLampsStatement RunRemovedLampsReport(BuildFrame& frame, const RemovedLampsFilter& filter,
                                            LampTable& lamps);

// Nothing changes and the refusal comes back when a filter that must be a whole number is not.
std::optional<NotAWholeNumber> RunEmployeeReport(BuildFrame& frame, const EmployeeFilter& filter);
// What the user is told of such a refusal.
QString NotAWholeNumberMessage(const NotAWholeNumber& refused);

// The plan as of `today`; `settings` and `run` keep what the charts draw afterwards.
void RunForecastReport(BuildFrame& frame, const ForecastFilter& filter, const QDate& today,
                       ForecastSettings& settings, ForecastRun& run);

}  // namespace orv::report
