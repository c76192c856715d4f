#pragma once

#include "report_window.h"

namespace orv::report {

// The removed lamps report's filter window.
class TFormLSVET : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormLSVET(QWidget* owner)
        : ReportWindow(owner, "FormLSVET", QStringLiteral(" Снятые светильники"), QSize(360, 330)) {
    }
};

}  // namespace orv::report
