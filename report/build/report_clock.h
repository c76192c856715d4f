#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

namespace orv::report {

// What a report window takes as "now"; tests put a fixed moment in.
using ReportClock = std::function<QDateTime()>;

inline QDateTime systemNow() {
    return QDateTime::currentDateTime();
}

// The same moment for the writers that take the standard library's clock.
inline std::chrono::system_clock::time_point systemTime(const QDateTime& moment) {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
}

}  // namespace orv::report
