#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

namespace orv::report {

// A window of the report program: created at start with the main window as its owner, shown
// and hidden on command, never destroyed before the program ends.
class ReportWindow : public QWidget {
    Q_OBJECT
  public:
    ReportWindow(QWidget* owner, const char* name, const QString& caption, QSize size)
        : QWidget(owner, Qt::Window) {
        setObjectName(name);
        setWindowTitle(caption);
        resize(size);
    }
};

}  // namespace orv::report
