#pragma once

#include "report_window.h"

namespace orv::report {

// The battery condition report's filter window.
class TFormKKB : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormKKB(QWidget* owner)
        : ReportWindow(owner, "FormKKB", QStringLiteral("Батареи"), QSize(360, 330)) {}
};

}  // namespace orv::report
