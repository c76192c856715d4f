/*
 * Declares the event report's filter window. It owns its controls as Qt children, refers to the
 * report frame that runs the build, and reads the sort choice through a button group.
 * BuildEventReport is public, so a report can be built without clicking, and resize handling is
 * hooked through resizeEvent.
 */
#pragma once

#include "event_report.h"
#include "report_frame.h"
#include "report_window.h"

#include <optional>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

namespace orv::report {


// The event report's filter window.
class TFormRAP : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormRAP(ReportFrame& frame);

    void BitBtn1Click();
    void Timer1Timer();
    // Does nothing when readFilter refuses, so the report shown so far stays.
    void BuildEventReport();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createControls();
    void FormResize();
    // Nothing, after telling the user, when the lamp number filter holds a character that
    // Windows-1251 lacks.
    std::optional<EventFilter> readFilter();

    // A reference, so the frame has to outlive this window.
    ReportFrame& frame_;

    QLabel* Label2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckNUM = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CheckTIM = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* MaskEdit2 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label5 = nullptr;
    QListWidget* CheckListSOB = nullptr;
    QLineEdit* EditNNS = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    // The widget that holds the sort radio buttons; sortChoice_ groups them so that the checked id
    // can be read.
    QWidget* RadioSORT = nullptr;
    QButtonGroup* sortChoice_ = nullptr;
    QCheckBox* SortIND = nullptr;
    QPushButton* BitBtn1 = nullptr;
    // Started in createControls; each tick calls Timer1Timer.
    QTimer* Timer1 = nullptr;
};

}  // namespace orv::report
