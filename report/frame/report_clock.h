#pragma once

#include <QDateTime>

#include <functional>

namespace orv::report {

// What a report window takes as "now"; tests put a fixed moment in.
using ReportClock = std::function<QDateTime()>;

inline QDateTime systemNow() {
    return QDateTime::currentDateTime();
}

}  // namespace orv::report
