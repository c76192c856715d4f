// The spreadsheet writer on any table: the workbook is well-formed XML whatever the texts hold,
// has the header row and one row per table row, each with a cell per exported column, and every
// text cell reads back as the text less the bytes XML cannot carry.
#include <QXmlStreamReader>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "cp1251_codec.h"
#include "fuzz_support.h"
#include "xml_spreadsheet.h"

using namespace orv;
using namespace orv::report;

namespace {

constexpr std::int32_t kKindCodes[] = {0, 1, 10, 20, 21};

// Cell texts of every shape the kinds care about: anything, or something like a date or a time.
std::string consumeCellText(FuzzedDataProvider& input) {
    char text[64];
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 1:
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", input.ConsumeIntegral<int>() % 10000,
                          input.ConsumeIntegralInRange(0, 13), input.ConsumeIntegralInRange(0, 32));
            return text;
        case 2:
            std::snprintf(text, sizeof text, "%d:%d:%d", input.ConsumeIntegralInRange(-1, 25),
                          input.ConsumeIntegralInRange(-1, 61), input.ConsumeIntegral<int>());
            return text;
        default:
            return input.ConsumeRandomLengthString(40);
    }
}

struct Workbook {
    ReportTable table;
    SheetLayoutArray kinds{};
    SheetLayoutArray widths{};
    std::size_t exported = 0;
};

Workbook consumeWorkbook(FuzzedDataProvider& input) {
    Workbook book;
    // Now and then more columns than a layout has entries.
    const std::size_t columns = input.ConsumeIntegralInRange(0, 15) == 0
                                    ? input.ConsumeIntegralInRange<std::size_t>(0, 300)
                                    : input.ConsumeIntegralInRange<std::size_t>(0, 14);
    for (std::size_t i = 0; i < columns; ++i) {
        book.table.columns.push_back({input.ConsumeRandomLengthString(20), 50});
    }
    book.exported = columns == 0 ? 0 : columns - 1;
    for (std::size_t i = 0; i < book.exported && i < kSheetLayoutSize; ++i) {
        book.kinds[i] = input.ConsumeBool() ? input.PickValueInArray(kKindCodes)
                                            : input.ConsumeIntegral<std::int32_t>();
        book.widths[i] = input.ConsumeIntegral<std::int32_t>();
    }
    const std::size_t rows = input.ConsumeIntegralInRange<std::size_t>(0, 20);
    for (std::size_t r = 0; r < rows && input.remaining_bytes() > 0; ++r) {
        ReportRow& row = book.table.rows.emplace_back();
        row.caption = std::to_string(r);
        const std::size_t cells = input.ConsumeIntegralInRange<std::size_t>(0, columns + 1);
        for (std::size_t c = 0; c < cells; ++c) {
            row.subItems.push_back(consumeCellText(input));
        }
    }
    return book;
}

// The text as an XML reader returns it: the bytes XML cannot carry are gone, and line ends come
// back as line feeds, as XML reads "\r\n" and "\r".
QString readBack(std::string_view bytes) {
    std::string kept;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && orv::cp1251::isAssigned(byte)) || c == '\t' || c == '\n' ||
            c == '\r') {
            kept += c;
        }
    }
    QString text = orv::cp1251::toQString(kept);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

struct Cell {
    QString type;
    QString text;
};
using Row = std::vector<Cell>;

struct ParsedSheet {
    QString expandedRows;
    QString expandedColumns;
    std::vector<Row> rows;
};

ParsedSheet parse(const std::string& document) {
    ParsedSheet sheet;
    QXmlStreamReader reader(QByteArray::fromStdString(document));
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        if (reader.name() == u"Table") {
            sheet.expandedRows = reader.attributes().value("ss:ExpandedRowCount").toString();
            sheet.expandedColumns = reader.attributes().value("ss:ExpandedColumnCount").toString();
        } else if (reader.name() == u"Row") {
            sheet.rows.emplace_back();
        } else if (reader.name() == u"Data" && !sheet.rows.empty()) {
            const QString type = reader.attributes().value("ss:Type").toString();
            sheet.rows.back().push_back({type, reader.readElementText()});
        }
    }
    if (reader.hasError()) {
        orv::fuzz::fail("the workbook is well-formed XML",
                        QStringLiteral("%1 at line %2, column %3\n")
                                .arg(reader.errorString())
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber())
                                .toStdString() +
                            document);
    }
    return sheet;
}

// A cell of a text kind, or a date, time or number that fell back to text, holds the text with
// the kind's frame; a typed cell holds a value of its type.
void checkCell(const Cell& cell, std::int32_t kind, std::string_view text) {
    const QString content = readBack(text);
    if (cell.type == u"String") {
        const bool framed = cell.text == QStringLiteral("' ") + content + QStringLiteral(" '");
        const bool blankFirst = cell.text == QChar(' ') + content;
        const bool asTyped = cell.text == content;
        const bool holds = kind == 1                                ? framed
                           : kind == 10 || kind == 20 || kind == 21 ? asTyped
                                                                    : blankFirst;
        orv::fuzz::require(holds, "a text cell reads back as its text",
                           cell.text.toStdString() + "\n" + content.toStdString());
    } else if (cell.type == u"Number") {
        bool isNumber = false;
        cell.text.toLongLong(&isNumber);
        orv::fuzz::require(kind == 10 && isNumber, "a number cell holds a whole number",
                           cell.text.toStdString());
    } else {
        // Spreadsheet days start at 1900-01-01; a time of day is a moment of day zero.
        const QDateTime value = QDateTime::fromString(cell.text, Qt::ISODateWithMs);
        const bool isDate = kind == 20 && value.time() == QTime(0, 0) &&
                            value.date() >= QDate(1900, 1, 1) &&
                            value.date() <= QDate(9999, 12, 31);
        const bool isTime = kind == 21 && value.date() == QDate(1899, 12, 31);
        orv::fuzz::require(cell.type == u"DateTime" && value.isValid() && (isDate || isTime),
                           "a date or time cell holds a moment a spreadsheet can hold",
                           cell.text.toStdString());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Any moment from 1900 to 2200: the clock's own range ends a few centuries from 1970.
    const auto created = std::chrono::system_clock::time_point(
        std::chrono::seconds(input.ConsumeIntegralInRange<std::int64_t>(-2208988800, 7258118400)));
    const Workbook book = consumeWorkbook(input);
    std::ostringstream out;
    WriteSheetDocument(out, book.table, book.kinds, book.widths, SheetCreatedStamp(created));
    const ParsedSheet sheet = parse(out.str());

    const std::size_t rows = book.table.rows.size();
    orv::fuzz::require(sheet.rows.size() == rows + 1, "the header row and one row per table row");
    orv::fuzz::require(sheet.expandedRows == QString::number(rows + 1) &&
                           sheet.expandedColumns == QString::number(book.exported),
                       "the declared size is the written size");
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const Row& row = sheet.rows[r];
        orv::fuzz::require(row.size() == book.exported, "one cell per exported column");
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (r == 0) {
                checkCell(row[c], 0, book.table.columns[c + 1].caption);
            } else {
                const std::int32_t kind = c < kSheetLayoutSize ? book.kinds[c] : 0;
                checkCell(row[c], kind,
                          ReportTable::cellText(book.table.rows[r - 1], static_cast<int>(c + 1)));
            }
        }
    }
    return 0;
}
