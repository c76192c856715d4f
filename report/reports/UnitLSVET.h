/*
 * Declares the filter window of the removed lamps report: date pickers with time boxes, a sort
 * choice from two radio buttons, and three buttons whose click handlers are public so they can be
 * called directly. The window keeps a reference to the report frame, a replaceable clock, and a
 * lamp table that callers can read through lampTable().
 */
#pragma once

#include "removed_lamps.h"
#include "report_clock.h"
#include "report_frame.h"
#include "report_window.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orv::report {


// The removed lamps report's filter window, with the employee search.
class TFormLSVET : public ReportWindow {
    Q_OBJECT
  public:
    // The clock defaults to systemNow; tests or callers can pass another one here, or change it
    // later with setClock.
    explicit TFormLSVET(ReportFrame& frame, ReportClock clock = systemNow);

    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void setClock(ReportClock clock) { clock_ = std::move(clock); }

    // Read-only access to the table that the last build filled.
    const LampTable& lampTable() const { return lamps_; }

  private:
    void createControls();
    RemovedLampsFilter readFilter() const;
    void SetEmployeeCaptions();

    ReportFrame& frame_;
    ReportClock clock_;
    // Lives for the whole run and is refilled by each build.
    LampTable lamps_;

    QLabel* Label1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLineEdit* MaskEdit2 = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QLineEdit* MaskEdit3 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
};

}  // namespace orv::report
