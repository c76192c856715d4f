#pragma once

#include "capacity_report.h"
#include "report_controls.h"
#include "report_frame.h"
#include "report_window.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::report {


// The battery capacity report's filter window.
class TFormCACC : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormCACC(ReportFrame& frame);

    void BitBtn1Click();

  private:
    void createControls();
    // Nothing, after telling the user, when the lamp number filter holds a character that
    // Windows-1251 lacks.
    std::optional<CapacityFilter> readFilter();

    ReportFrame& frame_;

    ReportPeriodControls period_;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckALL = nullptr;
    QCheckBox* CheckL = nullptr;
    SortControls sorting_;
    QCheckBox* CheckLAST = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

}  // namespace orv::report
