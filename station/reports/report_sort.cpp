/*
 * Orders report rows by a clicked column as lengths of time, as texts with ASCII letters folded,
 * or as leading whole numbers. SortReportTable records the click in the SortState, choosing text
 * mode when any cell of the column is non-numeric and reversing direction on a repeated column,
 * then hands over to SortReportTableAgain. That builds one small key per row, stable-sorts the
 * keys and moves the rows into the keys' order, pointing each row's image in the direction. The
 * Compare functions give the pairwise form of each mode.
 */
#include "report_sort.h"

#include "whole_number.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace orv::report {
namespace {

// Sixteen bytes: the prefix that decides numeric or text mode, and exactly what the two 64-bit
// words of a text key hold.
constexpr std::size_t kModeDecidingLength = 16;

// "h:mm" with any number of hours, as a length of time in minutes; nothing for any other text.
std::optional<std::int64_t> durationMinutes(std::string_view text) {
    const std::size_t colon = text.find(':');
    // One to nine hour digits, then exactly two minute digits; nine digits keep hours * 60 well
    // inside int64. Example: "25:30" gives 1530, while ":30" and "1:5" give nothing.
    if (colon == 0 || colon == std::string_view::npos || colon > 9 || text.size() != colon + 3) {
        return std::nullopt;
    }
    std::int64_t hours = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        hours = hours * 10 + (text[i] - '0');
    }
    const char tens = text[colon + 1];
    const char ones = text[colon + 2];
    if (tens < '0' || tens > '5' || ones < '0' || ones > '9') {
        return std::nullopt;
    }
    return hours * 60 + (tens - '0') * 10 + (ones - '0');
}

constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned i = 0; i < table.size(); ++i) {
        // Only ASCII a to z fold; bytes 128 to 255, Cyrillic included, keep their code.
        table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    }
    return table;
}
constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

unsigned char folded(char c) {
    return kFold[static_cast<unsigned char>(c)];
}

int lengthDifference(std::size_t a, std::size_t b) {
    return a == b ? 0 : (a < b ? -1 : 1);
}

// Bytes before `from` must already be known equal. When the common part ties, the shorter text
// comes first: "ab" against "ABC" gives -1.
int compareFoldedFrom(std::string_view a, std::string_view b, std::size_t from) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = from; i < common; ++i) {
        const int difference = folded(a[i]) - folded(b[i]);
        if (difference != 0) {
            return difference;
        }
    }
    return lengthDifference(a.size(), b.size());
}

// The first 16 folded bytes packed big-endian, zero padded, so that comparing the two words
// orders texts as the byte-by-byte comparison does for those bytes. Only keys that tie need
// to look at the texts themselves.
struct TextKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::string_view text;
    std::uint32_t index = 0;
};

TextKey makeTextKey(std::string_view text, std::uint32_t index) {
    TextKey key;
    key.text = text;
    key.index = index;
    const std::size_t length = std::min(text.size(), kModeDecidingLength);
    for (std::size_t i = 0; i < kModeDecidingLength; ++i) {
        const std::uint64_t byte = i < length ? folded(text[i]) : 0;
        if (i < 8) {
            // Byte 0 ends in the top bits of high and byte 8 in the top bits of low, so unsigned
            // word order is byte order. Example: "Ab" gives high 0x4142000000000000 and low 0.
            key.high = key.high << 8 | byte;
        } else {
            key.low = key.low << 8 | byte;
        }
    }
    return key;
}

int compareTextKeys(const TextKey& a, const TextKey& b) {
    if (a.high != b.high) {
        return a.high < b.high ? -1 : 1;
    }
    if (a.low != b.low) {
        return a.low < b.low ? -1 : 1;
    }
    // Equal keys: the first 16 bytes match up to zero padding, so the rest (or the lengths, where
    // padding met a NUL byte) decides.
    return compareFoldedFrom(a.text, b.text, kModeDecidingLength);
}

struct NumberKey {
    std::int64_t value = 0;
    std::uint32_t index = 0;
};

int compareNumberKeys(const NumberKey& a, const NumberKey& b) {
    return a.value == b.value ? 0 : (a.value < b.value ? -1 : 1);
}

template <typename Key, typename Compare>
std::vector<std::uint32_t> sortedOrder(std::vector<Key>& keys, bool descending, Compare compare) {
    if (descending) {
        // Descending swaps the arguments instead of negating, so stable_sort still keeps rows that
        // compare equal in their old order.
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return compare(b, a) < 0; });
    } else {
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return compare(a, b) < 0; });
    }
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const Key& key : keys) {
        // The result lists original row indices in their new order.
        order.push_back(key.index);
    }
    return order;
}

}  // namespace

bool IsNonNumericText(std::string_view text) {
    const std::string_view deciding = text.substr(0, kModeDecidingLength);
    // Bytes after the sixteenth are never looked at: "1234567890123456x" is numeric, while "-5" is
    // text.
    return std::any_of(deciding.begin(), deciding.end(), [](char c) { return c < '0' || c > '9'; });
}

int CompareCellTexts(std::string_view a, std::string_view b, bool asText) {
    if (asText) {
        return compareFoldedFrom(a, b, 0);
    }
    const std::int64_t x = leadingWholeNumber(a);
    const std::int64_t y = leadingWholeNumber(b);
    return x == y ? 0 : (x < y ? -1 : 1);
}

int CompareDurationTexts(std::string_view a, std::string_view b) {
    const std::optional<std::int64_t> x = durationMinutes(a);
    const std::optional<std::int64_t> y = durationMinutes(b);
    if (x && y) {
        return *x == *y ? 0 : (*x < *y ? -1 : 1);
    }
    // A text that is no length of time sorts after every one that is.
    return x ? -1 : (y ? 1 : compareFoldedFrom(a, b, 0));
}

int CompareReportRows(const ReportRow& a, const ReportRow& b, const SortState& state) {
    const std::string_view x = ReportTable::cellText(a, state.SortColumn);
    const std::string_view y = ReportTable::cellText(b, state.SortColumn);
    // The duration column is checked first, so SortAsText has no effect there.
    const int result = state.SortColumn == state.DurationColumn
                           ? CompareDurationTexts(x, y)
                           : CompareCellTexts(x, y, state.SortAsText);
    return state.SortDescending ? -result : result;
}

void SortReportTable(ReportTable& table, SortState& state, int column) {
    std::vector<ReportRow>& rows = table.rows;
    state.SortColumn = column;
    // Recomputed on every click from all rows: a single text cell makes the whole column compare
    // as text.
    state.SortAsText = std::any_of(rows.begin(), rows.end(), [column](const ReportRow& row) {
        return IsNonNumericText(ReportTable::cellText(row, column));
    });
    // A different column keeps the previous direction rather than resetting it. From the initial
    // state a first click on column 0 sorts descending, since LastSortColumn starts at 0.
    if (column == state.LastSortColumn) {
        state.SortDescending = !state.SortDescending;
    }
    state.LastSortColumn = column;
    SortReportTableAgain(table, state);
}

void SortReportTableAgain(ReportTable& table, const SortState& state) {
    std::vector<ReportRow>& rows = table.rows;
    const int column = state.SortColumn;
    // Each cell is looked at once to build a key; the sort then moves small keys instead of rows.
    const auto count = static_cast<std::uint32_t>(rows.size());
    std::vector<std::uint32_t> order;
    if (column == state.DurationColumn) {
        // A text that is no length of time after every one that is.
        std::vector<NumberKey> keys;
        keys.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Non-durations get the largest value: after every duration ascending, before them
            // descending, and in their old order among themselves.
            keys.push_back({durationMinutes(ReportTable::cellText(rows[i], column))
                                .value_or(std::numeric_limits<std::int64_t>::max()),
                            i});
        }
        order = sortedOrder(keys, state.SortDescending, compareNumberKeys);
    } else if (state.SortAsText) {
        std::vector<TextKey> keys;
        keys.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            keys.push_back(makeTextKey(ReportTable::cellText(rows[i], column), i));
        }
        order = sortedOrder(keys, state.SortDescending, compareTextKeys);
    } else {
        std::vector<NumberKey> keys;
        keys.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            keys.push_back({leadingWholeNumber(ReportTable::cellText(rows[i], column)), i});
        }
        order = sortedOrder(keys, state.SortDescending, compareNumberKeys);
    }

    std::vector<ReportRow> sorted;
    sorted.reserve(rows.size());
    const RowImage image = state.SortDescending ? RowImage::Up : RowImage::Down;
    for (std::uint32_t index : order) {
        // Each index occurs once in order, so every row is moved out exactly once before the
        // emptied vector is replaced.
        sorted.push_back(std::move(rows[index]));
        sorted.back().image = image;
    }
    rows = std::move(sorted);
}

}  // namespace orv::report
