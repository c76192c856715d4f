#pragma once

#include <QApplication>

namespace orv {

// The programs' application object: an exception that escapes a window's handler is shown to the
// user in a message box, and the program goes on instead of ending.
class GuardedApplication : public QApplication {
    Q_OBJECT
  public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orv
