#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Saved workbooks read back by a real spreadsheet program: LibreOffice Calc, headless, converts
// the first sheet to CSV with every cell as it shows it.
namespace orv::test {

using Csv = QList<QStringList>;

// Converts `workbook` with a profile and a home of its own under `workFolder`, so that no user's
// settings or running office take part; the locale is fixed so that dates read the same
// everywhere. The CSV lands in `workFolder`/csv. A failure to convert is a test failure.
Csv openInCalc(const QString& workbook, const QString& workFolder);

}  // namespace orv::test
