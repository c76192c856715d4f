#pragma once

#include <optional>
#include <string>

#include "build_frame.h"
#include "credentials.h"

class QWidget;

namespace orv::report {

// What a report window fills (see BuildFrame), and what the windows want besides: the window
// that owns them, the table's cursor, and how the connection was made. The main window keeps it;
// a report window is given it and knows nothing else of the window that keeps it.
class ReportFrame : public BuildFrame {
  public:
    // The window that owns the report windows.
    virtual QWidget* frameWidget() = 0;

    virtual void SetReportColumnCaption(int column, const std::string& caption) = 0;
    // Runs a statement whose rows change cells of the rows already shown, then shows the new
    // cells, or the query error. The rows stay where they are.
    virtual LoadResult RunCellFiller(const Loader& fill) = 0;

    // The row of the report table that holds the table's cursor; -1 when none does.
    virtual int currentReportRow() const = 0;
    // What the last connection that succeeded was made with, for a window that reads through a
    // connection of its own; none while the program is not connected.
    virtual std::optional<Credentials> reportCredentials() const = 0;

  protected:
    ~ReportFrame() = default;
};

}  // namespace orv::report
