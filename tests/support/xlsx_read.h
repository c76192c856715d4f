#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

// .xlsx workbooks read back by openpyxl (Debian's python3-openpyxl), as a program that opens the
// file meets it.
namespace orv::test {

// Each cell as text: "n:" a number, "d:" a date and "t:" a time of day (each with "|" and its
// display format, for example "d:01.05.2013 00:00:00|dd.mm.yyyy"), "s:" a text, "" no cell.
struct ReadSheet {
    QString name;
    QString freeze;  // the first cell below and right of the frozen panes, "A2"; "" for none
    QString filter;  // the autofilter's range, "A1:K4"; "" for none
    QList<QStringList> rows;
    QList<bool> headerBold;  // per cell of the first row
    QJsonObject widths;      // column letter -> width in characters, for the columns that set one
};
using ReadWorkbook = std::vector<ReadSheet>;

// The workbooks, in the order given, each a sheet at a time; a file that openpyxl cannot open
// fails the test and reads as one empty sheet.
std::vector<ReadWorkbook> readWorkbooks(const std::vector<std::filesystem::path>& files);

}  // namespace orv::test
