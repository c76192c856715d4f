#pragma once

#include <QMainWindow>

namespace orv::admin {

// The main window of the administration program.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
};

}  // namespace orv::admin
