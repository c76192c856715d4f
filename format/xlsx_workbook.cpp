#include "xlsx_workbook.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>

#include "cp1251_codec.h"
#include "sheet_cells.h"
#include "sheet_layouts.h"
#include "zip_parts.h"

namespace orv::report {
namespace {

namespace fs = std::filesystem;

struct ReportSheetName {
    std::string_view reportName;
    std::string_view sheetName;
};

// The names the program's menus give the reports.
constexpr ReportSheetName kSheetNames[] = {
    {"sEVENT", "События"},   {"sCACC", "Ёмкость батареи"},
    {"sBAT", "Батареи"},     {"sLOSS", "Снятые светильники"},
    {"sWORK", "Сотрудники"}, {"sRES", "Ресурс батарей"},
    {"sNOW", "В шахте"},
};
constexpr std::string_view kOtherSheetName = "Отчёт";
constexpr const char* kNotesSheetName = "Примечания";

// What one cell holds, in characters; Windows-1251 has one byte for each.
constexpr std::size_t kLongestCellText = 32767;
// Column widths in characters: the longest text, a little room (the header's filter button
// takes some), and no wider than a screen can still show beside the others.
constexpr std::size_t kColumnRoom = 3;
constexpr std::size_t kWidestColumn = 50;
constexpr std::size_t kDateLength = 10;  // as shown: 23.12.2013
constexpr std::size_t kTimeLength = 8;   // 09:05:07

constexpr int kTemporaryNameAttempts = 100;

struct Formats {
    lxw_format* header = nullptr;
    lxw_format* date = nullptr;
    lxw_format* time = nullptr;
};

// Each write of libxlsxwriter answers with an error code; the first failure decides.
class Outcome {
  public:
    void note(lxw_error error) {
        if (error != LXW_NO_ERROR && first_ == LXW_NO_ERROR) {
            first_ = error;
        }
    }
    bool failed() const { return first_ != LXW_NO_ERROR; }

  private:
    lxw_error first_ = LXW_NO_ERROR;
};

SheetCellKind kindOf(const SheetLayoutArray& kinds, std::size_t exportedColumn) {
    return exportedColumn < kinds.size() ? static_cast<SheetCellKind>(kinds[exportedColumn])
                                         : SheetCellKind::Text;
}

// The bytes a cell cannot carry are dropped, as the ".xls" drops them.
std::string utf8Cell(std::string_view text) {
    std::string carried;
    carried.reserve(std::min(text.size(), kLongestCellText));
    for (const char c : text) {
        if (carried.size() == kLongestCellText) {
            break;
        }
        if (SheetCarriesByte(static_cast<unsigned char>(c))) {
            carried += c;
        }
    }
    return cp1251::toUtf8(carried);
}

lxw_error writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, std::string_view text,
                    lxw_format* format = nullptr) {
    if (text.empty()) {
        return LXW_NO_ERROR;
    }
    return worksheet_write_string(sheet, row, column, utf8Cell(text).c_str(), format);
}

lxw_datetime dateOf(const std::chrono::year_month_day& day) {
    return {static_cast<int>(day.year()),
            static_cast<int>(static_cast<unsigned>(day.month())),
            static_cast<int>(static_cast<unsigned>(day.day())),
            0,
            0,
            0};
}

// A time of day alone: the spreadsheet's day zero.
lxw_datetime timeOf(const SheetTimeOfDay& time) {
    return {0,
            0,
            0,
            static_cast<int>(time.hour),
            static_cast<int>(time.minute),
            static_cast<double>(time.second)};
}

// A text that does not read as its column's kind goes in as the text it is, never as a number.
lxw_error writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, SheetCellKind kind,
                    std::string_view text, const Formats& formats) {
    switch (kind) {
        case SheetCellKind::WholeNumber:
            if (const std::optional<std::int64_t> number = ReadSheetWholeNumber(text)) {
                return worksheet_write_number(sheet, row, column, static_cast<double>(*number),
                                              nullptr);
            }
            break;
        case SheetCellKind::Date:
            if (const auto day = ReadSheetDate(text)) {
                lxw_datetime date = dateOf(*day);
                return worksheet_write_datetime(sheet, row, column, &date, formats.date);
            }
            break;
        case SheetCellKind::TimeOfDay:
            if (const auto time = ReadSheetTimeOfDay(text)) {
                lxw_datetime moment = timeOf(*time);
                return worksheet_write_datetime(sheet, row, column, &moment, formats.time);
            }
            break;
        default:
            break;
    }
    return writeText(sheet, row, column, text);
}

// How many characters a cell shows: a date or a time in its display form, else its text.
std::size_t shownLength(SheetCellKind kind, std::string_view text) {
    if (kind == SheetCellKind::Date && ReadSheetDate(text)) {
        return kDateLength;
    }
    if (kind == SheetCellKind::TimeOfDay && ReadSheetTimeOfDay(text)) {
        return kTimeLength;
    }
    return text.size();
}

void setColumnWidths(lxw_worksheet* sheet, const ReportTable& table, const SheetLayoutArray& kinds,
                     std::size_t exportedColumns) {
    for (std::size_t i = 0; i < exportedColumns; ++i) {
        const auto column = static_cast<int>(i + 1);
        std::size_t longest = table.columns[i + 1].caption.size();
        for (const ReportRow& row : table.rows) {
            longest = std::max(longest,
                               shownLength(kindOf(kinds, i), ReportTable::cellText(row, column)));
            if (longest >= kWidestColumn) {
                break;
            }
        }
        const std::size_t width = std::min(longest + kColumnRoom, kWidestColumn);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                             static_cast<double>(width), nullptr);
    }
}

void writeTableSheet(lxw_worksheet* sheet, const ReportTable& table, std::string_view reportName,
                     const Formats& formats, Outcome& outcome) {
    const std::size_t exportedColumns = table.columns.empty() ? 0 : table.columns.size() - 1;
    if (exportedColumns == 0) {
        return;
    }
    const SheetLayoutArray kinds = SheetCellKinds(reportName);
    const auto lastColumn = static_cast<lxw_col_t>(exportedColumns - 1);
    // Constant-memory mode writes each row as the next one begins: all that is not a row first.
    setColumnWidths(sheet, table, kinds, exportedColumns);
    worksheet_freeze_panes(sheet, 1, 0);
    outcome.note(
        worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(table.rows.size()), lastColumn));

    for (std::size_t i = 0; i < exportedColumns; ++i) {
        outcome.note(writeText(sheet, 0, static_cast<lxw_col_t>(i), table.columns[i + 1].caption,
                               formats.header));
    }
    lxw_row_t at = 1;
    for (const ReportRow& row : table.rows) {
        for (std::size_t i = 0; i < exportedColumns && !outcome.failed(); ++i) {
            outcome.note(writeCell(sheet, at, static_cast<lxw_col_t>(i), kindOf(kinds, i),
                                   ReportTable::cellText(row, static_cast<int>(i + 1)), formats));
        }
        if (outcome.failed()) {
            return;
        }
        ++at;
    }
}

void writeNotesSheet(lxw_worksheet* sheet, const std::vector<std::string>& notes,
                     Outcome& outcome) {
    lxw_row_t at = 0;
    for (const std::string& note : notes) {
        outcome.note(writeText(sheet, at++, 0, note));
    }
}

// libxlsxwriter does not check its writes into a sheet's scratch file of rows: a full disk would
// cut the rows short without a word. The rows written so far are flushed and checked here; the
// last one goes out when the workbook closes.
lxw_error flushScratchRows(lxw_worksheet* sheet) {
    if (!sheet || !sheet->optimize_tmpfile) {
        return LXW_NO_ERROR;
    }
    const bool failed =
        std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile) != 0;
    return failed ? LXW_ERROR_CREATING_TMPFILE : LXW_NO_ERROR;
}

Formats addFormats(lxw_workbook* book) {
    Formats formats{workbook_add_format(book), workbook_add_format(book),
                    workbook_add_format(book)};
    format_set_bold(formats.header);
    format_set_num_format(formats.date, "dd.mm.yyyy");
    format_set_num_format(formats.time, "hh:mm:ss");
    return formats;
}

bool writeWorkbook(const ReportTable& table, const std::vector<std::string>& notes,
                   std::string_view reportName, const fs::path& file) {
    std::string scratchFolder = file.parent_path().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratchFolder.data();
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    if (!book) {
        return false;
    }
    Outcome outcome;
    const Formats formats = addFormats(book);
    lxw_worksheet* tableSheet =
        workbook_add_worksheet(book, std::string(XlsxSheetName(reportName)).c_str());
    lxw_worksheet* notesSheet =
        notes.empty() ? nullptr : workbook_add_worksheet(book, kNotesSheetName);
    if (!tableSheet || (!notes.empty() && !notesSheet)) {
        outcome.note(LXW_ERROR_MEMORY_MALLOC_FAILED);
    } else {
        writeTableSheet(tableSheet, table, reportName, formats, outcome);
        if (notesSheet) {
            writeNotesSheet(notesSheet, notes, outcome);
        }
    }
    for (lxw_worksheet* sheet : {tableSheet, notesSheet}) {
        outcome.note(flushScratchRows(sheet));
    }
    // Closing frees the workbook whatever came before.
    outcome.note(workbook_close(book));
    return !outcome.failed();
}

// A new, empty file beside `target` that nothing else writes: the workbook's name until it is
// whole. Created with the permissions a new file of the user's gets.
std::optional<fs::path> createTemporaryBeside(const fs::path& target) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        fs::path candidate = target;
        // Short whatever the file's name, which may take all the length a name can have.
        candidate.replace_filename(".xlsx-" + std::to_string(random() % 1000000000) + ".tmp");
        const int descriptor =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            ::close(descriptor);
            return candidate;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view XlsxSheetName(std::string_view reportName) {
    for (const ReportSheetName& name : kSheetNames) {
        if (name.reportName == reportName) {
            return name.sheetName;
        }
    }
    return kOtherSheetName;
}

bool WriteXlsxWorkbook(const ReportTable& table, const std::vector<std::string>& notes,
                       std::string_view reportName, const fs::path& file) {
    if (table.rows.empty()) {
        return true;
    }
    std::error_code error;
    // Written where a link points, never over the link itself.
    fs::path target = fs::weakly_canonical(file, error);
    if (error) {
        target = file;
    }
    const fs::file_status status = fs::status(target, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return false;
    }
    const std::optional<fs::path> temporary = createTemporaryBeside(target);
    if (!temporary) {
        return false;
    }
    // The scratch files' writes that libxlsxwriter leaves unchecked show in the package.
    if (writeWorkbook(table, notes, reportName, *temporary) && ZipXmlPartsAreWhole(*temporary)) {
        fs::rename(*temporary, target, error);
        if (!error) {
            return true;
        }
    }
    fs::remove(*temporary, error);
    return false;
}

}  // namespace orv::report
