/*
 * Writes a report table as text: the optional note lines and a dashed separator, a line of
 * captions, then one line per row. Each cell, caption or value, is followed by a blank and a tab,
 * and each line ends in a lone LF. WriteTextReportFile writes through WriteTextReport into a
 * ".partial" file beside the target and renames it over the target only when every step succeeded.
 * An empty table writes nothing in both and counts as success.
 */
#include "text_report.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <system_error>

namespace orv::report {
namespace {

constexpr std::string_view kLineEnd = "\n";
constexpr std::string_view kCellEnd = " \t";
constexpr std::string_view kNotesSeparator = "------------------";

void put(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

bool WriteTextReport(std::ostream& out, const ReportTable& table,
                     const std::vector<std::string>& notes, bool includeNotes) {
    if (table.rows.empty()) {
        return true;
    }
    if (includeNotes) {
        for (const std::string& line : notes) {
            put(out, line);
            put(out, kLineEnd);
        }
        put(out, kNotesSeparator);
        put(out, kLineEnd);
    }
    // Captions start at column 1, leaving out column 0.
    for (std::size_t column = 1; column < table.columns.size(); ++column) {
        put(out, table.columns[column].caption);
        put(out, kCellEnd);
    }
    put(out, kLineEnd);

    // The first row's cell count caps every row, and short rows are not padded: with 5 cells in
    // the first row, a row of 7 writes 5 and a row of 3 writes 3.
    const std::size_t cellsPerRow = table.rows.front().subItems.size();
    for (const ReportRow& row : table.rows) {
        const std::size_t cells = std::min(cellsPerRow, row.subItems.size());
        auto cell = row.subItems.begin();
        for (std::size_t i = 0; i < cells; ++i, ++cell) {
            put(out, *cell);
            put(out, kCellEnd);
        }
        put(out, kLineEnd);
    }
    // Flushing first lets the fail check see a write error still held in the buffer.
    out.flush();
    return !out.fail();
}

bool WriteTextReportFile(const std::filesystem::path& fileName, const ReportTable& table,
                         const std::vector<std::string>& notes, bool includeNotes) {
    // Nothing is created, so a file already at fileName stays as it was.
    if (table.rows.empty()) {
        return true;
    }
    // Written beside the target and renamed over it, so that a viewer never sees half a report
    // and a failed write keeps the previous one.
    std::filesystem::path partial = fileName;
    partial += ".partial";
    bool written = false;
    {
        // Binary keeps each "\n" a lone LF on Windows too.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) {
            written = WriteTextReport(out, table, notes, includeNotes);
            out.close();
            // close flushes what is left, and a failure there sets the stream's failbit.
            written = written && !out.fail();
        }
    }
    std::error_code error;
    if (written) {
        std::filesystem::rename(partial, fileName, error);
        if (!error) {
            return true;
        }
    }
    // Reached when the stream did not open, a write failed or the rename failed; the error_code
    // overload keeps a missing partial file from throwing.
    std::filesystem::remove(partial, error);
    return false;
}

}  // namespace orv::report
