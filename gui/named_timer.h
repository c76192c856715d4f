#pragma once

#include <QTimer>

namespace orv {

// A window's timer, named like its control and calling the window's handler; stopped at first.
template <typename Owner>
QTimer* createNamedTimer(Owner* owner, const char* name, int intervalMs, void (Owner::*handler)()) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, owner, handler);
    return timer;
}

}  // namespace orv
