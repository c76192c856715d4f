#pragma once

#include "report_frame.h"
#include "report_window.h"

namespace orv::report {

// Battery parameters: created with the program, nothing shows it yet.
class TFormBAT : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormBAT(QWidget* owner)
        : ReportWindow(owner, "FormBAT", QStringLiteral("Параметры батарей"), QSize(400, 300)) {}
};

}  // namespace orv::report
