#include "pdf_text.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace orv::test {
namespace {

struct Outcome {
    int exitCode = -1;
    QString output;
    QString errors;
};

Outcome runToEnd(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

QString runTool(const QString& program, const QStringList& arguments) {
    const Outcome outcome = runToEnd(program, arguments);
    EXPECT_EQ(outcome.exitCode, 0) << program.toStdString() << ": " << outcome.errors.toStdString();
    return outcome.output;
}

QStringList pdfPages(const QString& pdf) {
    checkPdf(pdf);
    QStringList pages = runTool("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}).split('\f');
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

std::vector<PdfFont> checkPdf(const QString& pdf) {
    const std::string file = pdf.toStdString();
    // qpdf exits with 0 only for a file without errors and without warnings.
    const Outcome check = runToEnd("qpdf", {"--check", pdf});
    EXPECT_EQ(check.exitCode, 0) << file << ":\n"
                                 << check.output.toStdString() << check.errors.toStdString();

    // pdffonts writes a table whose second line underlines each column: the columns are cut by
    // it, since a font's type has blanks in it ("CID TrueType").
    const QStringList lines = runTool("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts);
    std::vector<PdfFont> fonts;
    if (lines.size() < 2) {
        ADD_FAILURE() << file << ": pdffonts gave no table";
        return fonts;
    }
    std::vector<std::pair<qsizetype, qsizetype>> columns;  // start, length
    const QString& rule = lines[1];
    for (qsizetype at = 0; at < rule.size();) {
        const qsizetype end = rule.indexOf(' ', at);
        const qsizetype length = (end < 0 ? rule.size() : end) - at;
        columns.emplace_back(at, length);
        at += length + 1;
    }
    EXPECT_GE(columns.size(), 4u) << file;
    for (const QString& line : lines.mid(2)) {
        const auto field = [&line, &columns](std::size_t column) {
            return line.mid(columns[column].first, columns[column].second).trimmed();
        };
        fonts.push_back({field(0), field(1), field(3) == QStringLiteral("yes")});
        EXPECT_TRUE(fonts.back().embedded)
            << file << ": " << fonts.back().name.toStdString() << " is not embedded";
    }
    EXPECT_FALSE(fonts.empty()) << file << " names no font";

    // Poppler tells on its error stream what it could not make of a font program.
    QTemporaryDir folder;
    const Outcome render = runToEnd(
        "pdftoppm", {"-r", "20", "-f", "1", "-l", "1", "-png", pdf, folder.filePath("page")});
    EXPECT_EQ(render.exitCode, 0) << file;
    EXPECT_EQ(render.errors.toStdString(), "") << file;
    return fonts;
}

}  // namespace orv::test
