#pragma once

#include <QString>
#include <QStringList>

// PDF files read back with poppler's command line tools, as a reader of the file would see them.
namespace orv::test {

// Runs a tool to its end and gives its output; a failure to run is a test failure.
QString runTool(const QString& program, const QStringList& arguments);

// The text of each page, laid out as on the page.
QStringList pdfPages(const QString& pdf);

}  // namespace orv::test
