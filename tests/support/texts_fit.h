#pragma once

#include <string>

class QHeaderView;
class QTableView;

// Whether a table on screen shows its texts whole, measured with the font metrics and margins
// its view really uses.
namespace orv::test {

// What a column must be at least to show its header text whole.
int neededForHeader(const QHeaderView& header, int column);

// Every header text and the first rows' texts (up to a length that may be cut) fit their
// columns; `table` names the table in failures.
void expectTextsFit(const QTableView& view, const std::string& table);

}  // namespace orv::test
