#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export_arguments.h"
#include "report_clock.h"

// "orv_report export": a report written into a file by the same build steps, writers and layouts
// as the windows use, without a window or a display.
namespace orv::report {

// The exit statuses.
enum ExportStatus : int {
    kExportWritten = 0,
    kExportBadArguments = 2,
    kExportNoConnection = 3,
    kExportNotWritten = 4,
    kExportStatementFailed = 5,
};

struct ExportClocks {
    // This machine's: the creation line, the spreadsheet's creation time, today's date.
    ReportClock now = systemNow;
    // The station's, which the board counts by; empty: the server's own.
    ReportClock station;
};

struct ExportOutcome {
    int status = kExportWritten;
    QString message;  // for stderr; empty when there is nothing to say
};

// Connects, builds the report and writes its file.
ExportOutcome ExportReport(const ExportRequest& request, const ExportClocks& clocks = {});

// The command itself, given the arguments after "export": the help, the arguments, the
// application without widgets, the export, and its messages on stderr. Gives the exit status.
int RunExportCommand(int argc, char** argv);

}  // namespace orv::report
