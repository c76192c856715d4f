/*
 * Delivers every event through a guard, so an exception thrown by a handler becomes a message box
 * titled with the application name and the event loop keeps running.
 */
#include "guarded_application.h"

#include <exception>

#include "messages.h"

namespace orv {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showMessage(nullptr, QString::fromLocal8Bit(error.what()), applicationName());
    } catch (...) {
        showMessage(nullptr, QStringLiteral("Неизвестная ошибка"), applicationName());
    }
    // An event whose handler threw is reported as not handled.
    return false;
}

}  // namespace orv
