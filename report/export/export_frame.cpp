/*
 * Collects a report without a window: StartReportText drops earlier notes and begins with a
 * creation line from the frame's clock, and loaders fill the frame's own table.
 */
#include "export_frame.h"

namespace orv::report {

void ExportFrame::StartReportText() {
    notes_.clear();
    AddReportTextLine(ReportCreatedLine(clock_()));
}

void ExportFrame::DeclareReportColumns(std::span<const ReportColumn> columns) {
    orv::DeclareReportColumns(table_, columns);
}

LoadResult ExportFrame::RunRowLoader(const Loader& load, RowCounting) {
    LoadResult loaded = load(&db_, table_);
    // Only the first failure is kept; later ones leave it untouched.
    if (loaded.errorNumber != 0 && errorNumber_ == 0) {
        errorNumber_ = loaded.errorNumber;
        errorText_ = loaded.errorText;
    }
    return loaded;
}

}  // namespace orv::report
