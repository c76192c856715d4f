#pragma once

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

namespace orv {

// The programs' application object: an exception that escapes a window's handler is shown to the
// user in a message box, and the program goes on instead of ending.
class GuardedApplication : public QApplication {
    Q_OBJECT
  public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// A program's start and run: builds its main window with `build`, shows it and runs the window
// loop until it closes. An exception that escapes the building is shown in a message box with
// its text, and the program ends with 1, as there is no window to go on with.
int RunMainWindow(const std::function<std::unique_ptr<QWidget>()>& build);

}  // namespace orv
