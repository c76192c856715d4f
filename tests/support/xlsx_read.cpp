#include "xlsx_read.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace orv::test {
namespace {

constexpr const char* kReadWorkbooks = R"(
import datetime, json, sys, openpyxl

def cell(c):
    v = c.value
    if v is None:
        return ""
    if isinstance(v, datetime.datetime):
        return "d:" + v.strftime("%d.%m.%Y %H:%M:%S") + "|" + c.number_format
    if isinstance(v, datetime.time):
        return "t:" + v.strftime("%H:%M:%S") + "|" + c.number_format
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        return "s:" + str(v)
    return "n:" + (str(int(v)) if float(v).is_integer() else repr(v))

books = {}
for name in sys.argv[1:]:
    book = openpyxl.load_workbook(name)
    books[name] = [{
        "name": s.title,
        "freeze": s.freeze_panes or "",
        "filter": s.auto_filter.ref or "",
        "rows": [[cell(c) for c in row] for row in s.iter_rows()],
        "bold": [bool(c.font.b) for row in s.iter_rows(max_row=1) for c in row],
        "widths": {k: d.width for k, d in s.column_dimensions.items()},
    } for s in book.worksheets]
print(json.dumps(books, ensure_ascii=False))
)";

QString debianPython() {
    // Debian's interpreter, which has Debian's openpyxl, whatever else PATH offers first.
    return QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

ReadSheet readSheet(const QJsonObject& sheet) {
    ReadSheet read{
        sheet["name"].toString(),  sheet["freeze"].toString(), sheet["filter"].toString(), {}, {},
        sheet["widths"].toObject()};
    for (const QJsonValue& row : sheet["rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) {
            cells << cell.toString();
        }
        read.rows << cells;
    }
    for (const QJsonValue& bold : sheet["bold"].toArray()) {
        read.headerBold << bold.toBool();
    }
    return read;
}

}  // namespace

std::vector<ReadWorkbook> readWorkbooks(const std::vector<std::filesystem::path>& files) {
    QStringList arguments{"-c", kReadWorkbooks};
    for (const std::filesystem::path& file : files) {
        arguments << QString::fromStdString(file.string());
    }
    QProcess python;
    python.start(debianPython(), arguments);
    EXPECT_TRUE(python.waitForFinished(120'000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject books = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    std::vector<ReadWorkbook> read;
    for (const std::filesystem::path& file : files) {
        ReadWorkbook& book = read.emplace_back();
        for (const QJsonValue& sheet : books[QString::fromStdString(file.string())].toArray()) {
            book.push_back(readSheet(sheet.toObject()));
        }
        if (book.empty()) {
            ADD_FAILURE() << "no sheet read from " << file;
            book.emplace_back();  // so that a test can go on to its next checks
        }
    }
    return read;
}

}  // namespace orv::test
