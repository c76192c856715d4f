#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// PDF files read back with poppler's command line tools, as a reader of the file would see them.
namespace orv::test {

// Runs a tool to its end and gives its output; a failure to run is a test failure.
QString runTool(const QString& program, const QStringList& arguments);

// The text of each page, laid out as on the page, of a file that passes checkPdf: every test
// that reads back a PDF of ours checks it on the way.
QStringList pdfPages(const QString& pdf);

struct PdfFont {
    QString name;
    QString type;
    bool embedded = false;
};

// Checks a file as a reader would meet it: its structure passes `qpdf --check`, it names at
// least one font and embeds every font it names, and its first page renders without a complaint.
// A reader that lacks a font substitutes one of its own and draws the font's glyph numbers in
// it: wrong letters, which the texts read back never show. Gives the fonts for closer checks.
std::vector<PdfFont> checkPdf(const QString& pdf);

}  // namespace orv::test
