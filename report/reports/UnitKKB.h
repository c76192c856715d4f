#pragma once

#include "battery_report.h"
#include "report_clock.h"
#include "report_controls.h"
#include "report_frame.h"
#include "report_window.h"

#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::report {


// The battery condition report's filter window.
class TFormKKB : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormKKB(ReportFrame& frame, ReportClock clock = systemNow);

    void BitBtn1Click();
    void setClock(ReportClock clock) { clock_ = std::move(clock); }

  private:
    void createControls();
    // Nothing, after telling the user, when a filter that is on holds a character that
    // Windows-1251 lacks.
    std::optional<BatteryFilter> readFilter();

    ReportFrame& frame_;
    ReportClock clock_;

    BatteryFilterControls filters_;  // CheckST, Edit1, RadioTIP
    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CheckCBAT = nullptr;
    QLineEdit* EditC = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* CheckCK = nullptr;
    QLineEdit* EditCK = nullptr;
    QCheckBox* CheckTM = nullptr;
    QLineEdit* EditY = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* EditDAT = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

}  // namespace orv::report
