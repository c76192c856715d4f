#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "report_table.h"

// The text report: the table as tab-separated lines (and on request the report text before it),
// opened in a text viewer. Everything is written as the Windows-1251 bytes it holds.
namespace orv::report {

inline constexpr const char* kTextReportFileName = "tmpr.txt";

// Writes the text report of a table with rows: with `includeNotes` (the main window's CheckREM)
// the notes lines (Memo1) and the separator line first, then the header (captions of columns 1
// onwards) and one line per row. Every row writes as many cells as the first row has sub-items (a
// shorter row writes the ones it has). A table without rows writes nothing. Texts are written
// whole, however long. Returns false when the stream failed.
bool WriteTextReport(std::ostream& out, const ReportTable& table,
                     const std::vector<std::string>& notes, bool includeNotes);

// The same into a file, replacing it only once the whole report is written: a failure to create
// or write leaves an earlier file as it was and returns false. A table without rows neither
// creates nor changes the file (and counts as success).
bool WriteTextReportFile(const std::filesystem::path& fileName, const ReportTable& table,
                         const std::vector<std::string>& notes, bool includeNotes);

}  // namespace orv::report
