// The text report on any table and any output: it says it succeeded exactly when the output
// took every byte, and what it wrote reads back as the notes, the captions and the cells.
#include <ostream>
#include <streambuf>

#include "fuzz_support.h"
#include "text_report.h"

using namespace orv;
using namespace orv::report;

namespace {

// Takes `room` bytes, then refuses the rest, as a full disk does.
class LimitedBuffer final : public std::streambuf {
  public:
    // A room of std::string::npos leaves room_ - taken_.size() too large to reach, so every byte
    // is taken.
    explicit LimitedBuffer(std::size_t room) : room_(room) {}
    const std::string& taken() const { return taken_; }
    std::size_t offered() const { return offered_; }

  protected:
    // Every byte offered is counted, even a refused one, so offered() and the size of taken() tell
    // whether anything was lost. taken_ never outgrows room_, so the subtraction cannot wrap.
    // Returning fewer than count makes the stream report failure.
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        const auto wanted = static_cast<std::size_t>(count);
        offered_ += wanted;
        const std::size_t accepted = std::min(wanted, room_ - taken_.size());
        taken_.append(data, accepted);
        return static_cast<std::streamsize>(accepted);
    }
    // No put area is ever set, so single characters also arrive here. An eof is a flush request
    // and succeeds. A refused byte returns eof, which the stream treats as a failed write.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

  private:
    std::size_t room_;
    std::size_t offered_ = 0;
    std::string taken_;
};

// The result always has at least one part. "a\nb\n" gives "a", "b" and "", and callers check that
// empty last part to see the final separator.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos;
         from = at + separator.size()) {
        parts.emplace_back(text.substr(from, at - from));
    }
    parts.emplace_back(text.substr(from));
    return parts;
}

// Cells end with " \t" and lines with "\n": a text holding either cannot be told apart from them.
bool readsBackUnambiguously(const std::string& text) {
    return text.find('\n') == std::string::npos && text.find(" \t") == std::string::npos;
}

// The cells of a line that ends each with " \t".
std::vector<std::string> cellsOf(const std::string& line) {
    // For example, "x \ty \t" splits into "x", "y" and "", and the empty last part is dropped.
    std::vector<std::string> cells = split(line, " \t");
    orv::fuzz::require(cells.back().empty(), "every cell ends with its separator", line);
    cells.pop_back();
    return cells;
}

// `rows` holds the texts each table row was given.
void checkReadBack(const std::string& written, const ReportTable& table,
                   const std::vector<std::vector<std::string>>& rows,
                   const std::vector<std::string>& notes, bool includeNotes) {
    std::vector<std::string> lines = split(written, "\n");
    orv::fuzz::require(lines.back().empty(), "the report ends with a line end");
    lines.pop_back();
    std::size_t line = 0;
    // For example, two notes with includeNotes set and three rows give 2 + 1 separator + 1 header
    // + 3 = 7 lines.
    const std::size_t expectedLines = (includeNotes ? notes.size() + 1 : 0) + 1 + rows.size();
    orv::fuzz::require(lines.size() == expectedLines,
                       "notes, separator, header and one line a row");
    if (includeNotes) {
        for (const std::string& note : notes) {
            orv::fuzz::require(lines[line++] == note, "the notes come first, each on its line");
        }
        // The separator line after the notes is skipped unchecked.
        ++line;
    }
    std::vector<std::string> captions;
    // Column 0 is left out of the header, so with no columns or only one, the header line must be
    // empty.
    for (std::size_t c = 1; c < table.columns.size(); ++c) {
        captions.push_back(table.columns[c].caption);
    }
    orv::fuzz::require(cellsOf(lines[line++]) == captions, "the header holds columns 1 onwards");
    // rows is never empty here, because the caller checks table.rows first. The first row's count
    // caps every row: longer rows are expected cut, and shorter rows keep their own count.
    const std::size_t cellsPerRow = rows.front().size();
    for (const std::vector<std::string>& row : rows) {
        const std::vector<std::string> expected(
            row.begin(),
            row.begin() + static_cast<std::ptrdiff_t>(std::min(cellsPerRow, row.size())));
        orv::fuzz::require(cellsOf(lines[line++]) == expected,
                           "a row holds its sub-items, as many as the first row has");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool includeNotes = input.ConsumeBool();
    // Half the runs have unlimited room. The rest allow 0 to 4000 bytes, so the output can be cut
    // off anywhere.
    const std::size_t room = input.ConsumeBool()
                                 ? std::string::npos
                                 : input.ConsumeIntegralInRange<std::size_t>(0, 4000);
    std::vector<std::string> notes(input.ConsumeIntegralInRange(0, 4));
    ReportTable table;
    table.columns.resize(input.ConsumeIntegralInRange(0, 8));
    std::vector<std::vector<std::string>> rows(input.ConsumeIntegralInRange(0, 12));
    bool unambiguous = true;
    const auto text = [&] {
        std::string value = input.ConsumeRandomLengthString(30);
        // One ambiguous text anywhere turns off the read-back check for the whole table. The
        // success check still runs.
        unambiguous = unambiguous && readsBackUnambiguously(value);
        return value;
    };
    for (std::string& note : notes) {
        note = text();
    }
    for (ReportColumn& column : table.columns) {
        column.caption = text();
    }
    for (std::vector<std::string>& cells : rows) {
        cells.resize(input.ConsumeIntegralInRange(0, 10));
        for (std::string& cell : cells) {
            cell = text();
        }
        ReportRow& row = table.rows.emplace_back();
        row.caption = std::to_string(table.rows.size());
        row.subItems = cells;
    }

    LimitedBuffer buffer(room);
    std::ostream out(&buffer);
    const bool written = WriteTextReport(out, table, notes, includeNotes);
    // Equal sizes mean the buffer took every byte the writer offered. The writer's answer must
    // match this in both directions.
    const bool everyByteTaken = buffer.taken().size() == buffer.offered();
    orv::fuzz::require(written == everyByteTaken,
                       "the writer tells success exactly when every byte was written");
    // A table without rows must offer no byte at all, not even notes or a header. Read-back runs
    // only on a complete write of texts that can be told apart.
    if (table.rows.empty()) {
        orv::fuzz::require(buffer.offered() == 0, "a table without rows writes nothing");
    } else if (written && unambiguous) {
        checkReadBack(buffer.taken(), table, rows, notes, includeNotes);
    }
    return 0;
}
