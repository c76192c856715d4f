// The header-click sort on any table: the cell comparison is a strict weak order in both modes,
// a sort orders the rows by it, keeps equal rows in their order, loses none, and sorting the
// sorted table again in the same direction changes nothing.
#include "fuzz_support.h"
#include "report_sort.h"

using namespace orv;
using namespace orv::report;

namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

// Short texts over few characters meet often enough to tie; now and then one of any bytes.
std::string consumeCell(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
        return input.ConsumeRandomLengthString(40);
    }
    static constexpr char kAlphabet[] = {'0', '1', '9', '-', ' ', 'a', 'A', 'z', '\0', '\xe0'};
    std::string text(input.ConsumeIntegralInRange(0, 20), '0');
    for (char& c : text) {
        c = input.PickValueInArray(kAlphabet);
    }
    return text;
}

void checkStrictWeakOrder(const std::vector<std::string>& cells, bool asText) {
    const auto less = [asText](const std::string& a, const std::string& b) {
        return CompareCellTexts(a, b, asText) < 0;
    };
    const auto equivalent = [&](const std::string& a, const std::string& b) {
        return !less(a, b) && !less(b, a);
    };
    for (const std::string& a : cells) {
        orv::fuzz::require(CompareCellTexts(a, a, asText) == 0, "a cell equals itself", a);
        for (const std::string& b : cells) {
            orv::fuzz::require(
                sign(CompareCellTexts(a, b, asText)) == -sign(CompareCellTexts(b, a, asText)),
                "comparing the other way round gives the opposite answer");
            for (const std::string& c : cells) {
                if (less(a, b) && less(b, c)) {
                    orv::fuzz::require(less(a, c), "ordering is transitive");
                }
                if (equivalent(a, b) && equivalent(b, c)) {
                    orv::fuzz::require(equivalent(a, c), "equivalence is transitive");
                }
            }
        }
    }
}

std::vector<std::string> textsOf(const ReportRow& row) {
    return {row.subItems.begin(), row.subItems.end()};
}

// `before` holds the texts each row was given, in the order before the sort; the rows' captions
// are their indices there.
void checkSorted(const std::vector<std::vector<std::string>>& before, const ReportTable& after,
                 const SortState& state) {
    orv::fuzz::require(after.rows.size() == before.size(), "a sort keeps every row");
    std::vector<bool> seen(before.size(), false);
    const RowImage image = state.SortDescending ? RowImage::Up : RowImage::Down;
    for (std::size_t i = 0; i < after.rows.size(); ++i) {
        const ReportRow& row = after.rows[i];
        const std::size_t origin = std::stoul(std::string(std::string_view(row.caption)));
        orv::fuzz::require(origin < seen.size() && !seen[origin] && textsOf(row) == before[origin],
                           "a sort moves rows whole and loses none");
        seen[origin] = true;
        orv::fuzz::require(row.image == image, "every row points in the sort direction");
        if (i == 0) {
            continue;
        }
        const ReportRow& previous = after.rows[i - 1];
        const int order = CompareReportRows(previous, row, state);
        orv::fuzz::require(order <= 0, "the rows are in order");
        orv::fuzz::require(
            order < 0 || std::stoul(std::string(std::string_view(previous.caption))) < origin,
            "equal rows keep their order");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int columns = input.ConsumeIntegralInRange(1, 4);
    const int column = input.ConsumeIntegralInRange(0, columns + 1);
    SortState state;
    state.LastSortColumn = input.ConsumeIntegralInRange(0, columns + 1);
    state.SortDescending = input.ConsumeBool();

    ReportTable table;
    std::vector<std::vector<std::string>> given;
    std::vector<std::string> cells;
    for (int r = input.ConsumeIntegralInRange(0, 24); r > 0 && input.remaining_bytes() > 0; --r) {
        std::vector<std::string>& rowCells = given.emplace_back(
            input.ConsumeIntegralInRange<std::size_t>(0, static_cast<std::size_t>(columns)));
        for (std::string& cell : rowCells) {
            cell = consumeCell(input);
            cells.push_back(cell);
        }
        // The caption is the sort's column 0 too; numbering the rows lets them be traced.
        ReportRow& row = table.rows.emplace_back();
        row.caption = std::to_string(table.rows.size() - 1);
        row.subItems = rowCells;
    }
    cells.resize(std::min<std::size_t>(cells.size(), 12));
    checkStrictWeakOrder(cells, true);
    checkStrictWeakOrder(cells, false);

    SortReportTable(table, state, column);
    checkSorted(given, table, state);

    // Another sort in the same direction: a click on another column first, so that the click on
    // this one does not reverse it.
    std::vector<std::string> once;
    for (const ReportRow& row : table.rows) {
        once.emplace_back(std::string_view(row.caption));
    }
    SortState again = state;
    again.LastSortColumn = column + 1;
    SortReportTable(table, again, column);
    orv::fuzz::require(again.SortDescending == state.SortDescending, "the direction holds");
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        orv::fuzz::require(std::string_view(table.rows[i].caption) == once[i],
                           "sorting the sorted table again changes nothing");
    }
    return 0;
}
