#pragma once

#include <span>

#include "employee_report.h"
#include "report_frame.h"
#include "report_window.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::report {


// The employee report's filter window.
class TFormWORK : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormWORK(ReportFrame& frame);

    void BitBtn1Click();

  private:
    // One filter: its label, edit box and check box, and where the filter value goes.
    struct FilterControls {
        QLabel* TFormWORK::*label;
        const char* labelName;
        const char* caption;  // UTF-8
        QLineEdit* TFormWORK::*box;
        const char* boxName;
        const char* initialText;  // UTF-8
        QCheckBox* TFormWORK::*check;
        const char* checkName;
        bool EmployeeFilter::*checked;
        std::string EmployeeFilter::*text;
    };
    static std::span<const FilterControls> filterControls();

    void createControls();
    // Nothing, after telling the user, when a filter that is on holds a character that
    // Windows-1251 lacks.
    std::optional<EmployeeFilter> readFilter();

    ReportFrame& frame_;

    QLabel* Label1 = nullptr;
    QLineEdit* EditINDN = nullptr;
    QCheckBox* CheckINDN = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditWNOM = nullptr;
    QCheckBox* CheckWNOM = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* EditU = nullptr;
    QCheckBox* CheckUC = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EditB = nullptr;
    QCheckBox* CheckBR = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* EditST = nullptr;
    QCheckBox* CheckST = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* EditF = nullptr;
    QCheckBox* CheckFAM = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

}  // namespace orv::report
