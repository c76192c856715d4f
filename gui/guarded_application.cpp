/*
 * Wraps event delivery and main-window building in catch-all handlers, which turn any escaping
 * exception into a message box titled with the application's name.
 */
#include "guarded_application.h"

#include <exception>

#include "messages.h"

namespace orv {
namespace {

// The exception being handled, in a message box with its text.
void showCurrentException() {
    try {
        // Rethrowing the exception in flight lets one set of catch clauses serve both callers, so
        // this may only be called from inside a catch block.
        throw;
    } catch (const std::exception& error) {
        showMessage(nullptr, QString::fromLocal8Bit(error.what()), QApplication::applicationName());
    } catch (...) {
        showMessage(nullptr, QStringLiteral("Неизвестная ошибка"), QApplication::applicationName());
    }
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
    }
    // After an exception the event counts as not handled.
    return false;
}

int RunMainWindow(const std::function<std::unique_ptr<QWidget>()>& build) {
    std::unique_ptr<QWidget> window;
    try {
        window = build();
    } catch (...) {
        showCurrentException();
        return 1;
    }
    window->show();
    return QApplication::exec();
}

}  // namespace orv
