#pragma once

#include "report_window.h"

namespace orv::report {

// The battery capacity report's filter window.
class TFormCACC : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormCACC(QWidget* owner)
        : ReportWindow(owner, "FormCACC", QStringLiteral("Емкость батареи"), QSize(330, 260)) {}
};

}  // namespace orv::report
