/*
 * Converts a workbook to CSV with a headless LibreOffice and parses the result into rows of
 * fields. sofficeProgram finds the program on PATH. openInCalc starts it with a profile and home
 * of its own under the work folder and waits for it to finish. It then reads the CSV named after
 * the workbook and splits each non-empty line with splitCsvLine. Every failure is reported through
 * gtest and returns an empty Csv.
 */
#include "calc_csv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace orv::test {
namespace {

// One CSV line as Calc writes it: fields separated by commas, quoted when they hold one.
QStringList splitCsvLine(const QString& line) {
    // The list starts with one empty field, so a trailing comma yields a last empty field: "a,"
    // gives ["a", ""].
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == '"') {
            // Inside quotes, a doubled quote stands for one quote character; the second one is
            // skipped. For example, "a""b" gives a"b.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            fields << QString();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

QString sofficeProgram() {
    // Tries soffice first, then libreoffice. Returns an empty string when neither is found.
    for (const char* name : {"soffice", "libreoffice"}) {
        if (QString found = QStandardPaths::findExecutable(name); !found.isEmpty()) {
            return found;
        }
    }
    return {};
}

}  // namespace

Csv openInCalc(const QString& workbook, const QString& workFolder) {
    const QString program = sofficeProgram();
    if (program.isEmpty()) {
        ADD_FAILURE() << "LibreOffice Calc (soffice) is not installed: run scripts/setup";
        return {};
    }
    const QDir folder(workFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("LANG", "C.UTF-8");
    environment.insert("HOME", folder.filePath("home"));
    QProcess calc;
    calc.setProcessEnvironment(environment);
    calc.setProcessChannelMode(QProcess::MergedChannels);
    calc.start(program,
               {"--headless", "--norestore", "--nolockcheck",
                "-env:UserInstallation=file://" + folder.filePath("profile"), "--convert-to",
                "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "--outdir",
                folder.filePath("csv"), workbook});
    // Waits up to 240 seconds. On a timeout the process is killed and reaped, and its merged
    // output goes into the failure message.
    const bool finished = calc.waitForFinished(240'000);
    const QString said = QString::fromUtf8(calc.readAll());
    if (!finished) {
        calc.kill();
        calc.waitForFinished();
    }
    EXPECT_TRUE(finished && calc.exitCode() == 0) << said.toStdString();

    // The output is named after the workbook's complete base name, so book.xlsx is read from
    // csv/book.csv.
    QFile csv(folder.filePath("csv/" + QFileInfo(workbook).completeBaseName() + ".csv"));
    if (!csv.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "Calc wrote no CSV: " << said.toStdString();
        return {};
    }
    Csv rows;
    // Empty lines are dropped, including the empty piece after the final newline.
    for (const QString& line : QString::fromUtf8(csv.readAll()).split('\n')) {
        if (!line.isEmpty()) {
            rows << splitCsvLine(line);
        }
    }
    return rows;
}

}  // namespace orv::test
