#pragma once

#include <QMainWindow>

namespace orv::report {

// The main window of the report program.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
};

}  // namespace orv::report
