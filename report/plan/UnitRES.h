#pragma once

#include "forecast_report.h"
#include "report_clock.h"
#include "report_controls.h"
#include "report_frame.h"
#include "report_window.h"

#include <optional>

class QButtonGroup;
class QChartView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orv::report {


// The battery life window: the plan of battery replacements over a horizon of months, with the
// limits of the battery condition report, and the charts of a battery and of the months.
class TFormRES : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormRES(ReportFrame& frame, ReportClock clock = systemNow);

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void setClock(ReportClock clock) { clock_ = std::move(clock); }
    const ForecastRun& lastRun() const { return run_; }

  private:
    void createControls();
    void createCharts();
    ForecastFilter readFilter() const;
    // The plan entry of the row selected in the report table, while it shows this plan.
    const PlanEntry* selectedEntry() const;

    ReportFrame& frame_;
    ReportClock clock_;
    ForecastRun run_;
    ForecastSettings settings_;

    BatteryFilterControls filters_;  // CheckST, Edit1, RadioTIP
    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditC = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* EditCK = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* EditY = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* EditH = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QTabWidget* PageCharts = nullptr;
    QChartView* ChartBAT = nullptr;
    QChartView* ChartMON = nullptr;
};

}  // namespace orv::report
