#pragma once

#include "report_window.h"

namespace orv::report {

// The employee report's filter window.
class TFormWORK : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormWORK(QWidget* owner)
        : ReportWindow(owner, "FormWORK", QStringLiteral(" Сотрудники"), QSize(330, 300)) {}
};

}  // namespace orv::report
