#pragma once

#include "report_frame.h"
#include "report_window.h"

namespace orv::report {

// The number list: created with the program, nothing shows it yet.
class TFormLIST : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormLIST(QWidget* owner)
        : ReportWindow(owner, "FormLIST", QStringLiteral("Список номеров"), QSize(300, 400)) {}
};

}  // namespace orv::report
