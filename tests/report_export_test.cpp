// orv_report export: for the same choices its files are those the windows save, and as a program
// without a display it answers every failure with its own exit status and the reason.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

#include "Unit1.h"
#include "UnitKKB.h"
#include "UnitLSVET.h"
#include "UnitNOW.h"
#include "UnitRES.h"
#include "cp1251_codec.h"
#include "event_codes.h"
#include "generated_station.h"
#include "messages.h"
#include "pdf_text.h"
#include "report_export.h"
#include "schema.h"
#include "test_server.h"
#include "text_report.h"
#include "window_lookup.h"
#include "xlsx_read.h"

namespace orv::report {
namespace {

using orv::control;

// Given to both the windows and the export, so relative dates match. For example, "-1d" and
// "yesterday" both resolve from 2013-07-01 to 2013-06-30, the date the windows' pickers get in the
// cases below.
const QDateTime kNow(QDate(2013, 7, 1), QTime(9, 15, 30));
// The board's station clock: the lamps below are out then.
const QDateTime kStationNow(QDate(2013, 6, 30), QTime(23, 0, 0));

// Gives an empty array when the file cannot be opened, so a missing window file fails the isEmpty
// check below.
QByteArray contentsOf(const QString& file) {
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

// A PDF's words page by page: what a reader finds on each page, whatever the spacing.
QStringList pdfWords(const QString& file) {
    QStringList pages;
    for (const QString& page : test::pdfPages(file)) {
        // simplified() turns every run of whitespace into one space and trims the ends, so spacing
        // differences between the two writers do not count.
        pages << page.simplified();
    }
    return pages;
}

// The main window connected to the test server over a generated station, its clocks fixed, and
// the same report exported with the same clocks.
class ExportMatchesWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Runs once for every test of the fixture.
        test::loadGeneratedStation({.lamps = 40, .days = 12});
        // Connected to the named database because the INSERT uses unqualified table names.
        MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
        // Lamps taken out in the evening of the last day, so that the board has rows.
        test::mustExecute(db,
                          "INSERT INTO event (Date, Time, TabNum, KSOB, WTBNUM) VALUES "
                          "('2013-06-30', '14:00:00', '990001', 12297, NULL), "
                          "('2013-06-30', '20:00:00', '990002', 12297, NULL), "
                          "('2013-06-29', '10:00:00', '990003', 12297, NULL)");
    }

    // The current folder changes before anything writes the text report. Connecting must succeed
    // before the clocks are set. Every report window gets the same kNow, and the board also gets
    // its station clock, 23:00 on 30 June, which is earlier than kNow.
    void SetUp() override {
        previousFolder = QDir::currentPath();
        // The text report goes to the current folder.
        QDir::setCurrent(folder.path());
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
        ASSERT_TRUE(form.reportConnected()) << messages();
        // One callable is shared by every window, so all of them read the same moment.
        const ReportClock now = [] { return kNow; };
        form.setClock(now);
        ownedWindow<TFormKKB>(&form, "FormKKB").setClock(now);
        ownedWindow<TFormLSVET>(&form, "FormLSVET").setClock(now);
        ownedWindow<TFormRES>(&form, "FormRES").setClock(now);
        board().setClock(now);
        board().setStationClock([] { return kStationNow; });
    }
    // Returns to the earlier folder so that later code does not run inside the temporary folder,
    // which is removed with the fixture.
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // An empty result means no message was recorded; the tests require exactly that.
    std::string messages() const { return recorder.texts().join(" | ").toStdString(); }
    TFormNOW& board() { return ownedWindow<TFormNOW>(&form, "FormNOW"); }
    QString path(const QString& name) const { return folder.filePath(name); }

    // The main window's file commands into the folder: "Сохранить .xls", "Сохранить .xlsx...",
    // "Сохранить PDF..." and the text report with its notes.
    void saveFromMainWindow() {
        // Each name is set just before its command, and the comparisons later read window.<format>
        // from the folder.
        recorder.fileNames = {path("window.xls")};
        form.findChild<QAction*>("Excell1")->trigger();
        recorder.fileNames = {path("window.xlsx")};
        form.findChild<QAction*>("Xlsx1")->trigger();
        recorder.fileNames = {path("window.pdf")};
        form.findChild<QAction*>("Pdf1")->trigger();
        // Notes are turned on to match the "--notes" argument that exportAs always passes.
        control<QCheckBox>(&form, "CheckREM").setChecked(true);
        form.ViewTextReport();
        // QFile::rename does not replace an existing file, so the previous case's window.txt is
        // removed first.
        QFile::remove(path("window.txt"));
        QFile::rename(path(kTextReportFileName), path("window.txt"));
    }

    // The export parses with kNow's date as today and is given the same two clocks as the windows,
    // the station clock second. It must report kExportWritten.
    void exportAs(const QStringList& arguments, const char* format) {
        const QString file = path(QStringLiteral("export.") + format);
        auto parsed = ParseExportArguments(
            arguments + QStringList{"--format", format, "-o", file, "--notes"}, kNow.date(), {});
        ASSERT_TRUE(std::holds_alternative<ExportRequest>(parsed))
            << std::get<ArgumentError>(parsed).message.toStdString();
        const ExportOutcome outcome = ExportReport(
            std::get<ExportRequest>(parsed), {[] { return kNow; }, [] { return kStationNow; }});
        ASSERT_EQ(outcome.status, kExportWritten) << outcome.message.toStdString();
    }

    // Each format is exported and compared with the window's file: xlsx by its read contents, pdf
    // by the words on each page, and xls and txt byte for byte.
    void expectSameFiles(const QStringList& arguments, const QStringList& formats) {
        for (const QString& format : formats) {
            SCOPED_TRACE(format.toStdString());
            exportAs(arguments, format.toLatin1().constData());
            const QString window = path("window." + format);
            const QString exported = path("export." + format);
            if (format == QLatin1String("xlsx")) {
                // A workbook's zip carries the moment it was made: it is compared as read.
                expectSameWorkbooks(window, exported);
            } else if (format == QLatin1String("pdf")) {
                const QStringList expected = pdfWords(window);
                const QStringList written = pdfWords(exported);
                EXPECT_EQ(written.size(), expected.size());
                // Only the pages both files have are compared, so a different page count is
                // reported without indexing past the shorter list.
                for (qsizetype page = 0; page < std::min(written.size(), expected.size()); ++page) {
                    EXPECT_EQ(written[page].toStdString(), expected[page].toStdString()) << page;
                }
            } else {
                const QByteArray expected = contentsOf(window);
                ASSERT_FALSE(expected.isEmpty());
                // Only the first 800 bytes of each file are printed on failure.
                EXPECT_TRUE(contentsOf(exported) == expected)
                    << "window:\n"
                    << expected.left(800).toStdString() << "\nexport:\n"
                    << contentsOf(exported).left(800).toStdString();
            }
        }
    }

    // Both workbooks are read in one call. The window's first sheet must have rows, so an empty
    // window file cannot pass by matching an empty export. Then each sheet's name, frozen panes,
    // filter and rows must match.
    static void expectSameWorkbooks(const QString& window, const QString& exported) {
        const std::vector<test::ReadWorkbook> read =
            test::readWorkbooks({window.toStdString(), exported.toStdString()});
        ASSERT_EQ(read.size(), 2U);
        const test::ReadWorkbook& expected = read[0];
        const test::ReadWorkbook& written = read[1];
        ASSERT_FALSE(expected.empty());
        ASSERT_FALSE(expected.front().rows.isEmpty());
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t sheet = 0; sheet < expected.size(); ++sheet) {
            SCOPED_TRACE(expected[sheet].name.toStdString());
            EXPECT_EQ(written[sheet].name, expected[sheet].name);
            EXPECT_EQ(written[sheet].freeze, expected[sheet].freeze);
            EXPECT_EQ(written[sheet].filter, expected[sheet].filter);
            EXPECT_EQ(written[sheet].rows, expected[sheet].rows);
        }
    }

    QString previousFolder;
    // Each test gets its own fixture object, so each test writes into a new empty folder.
    QTemporaryDir folder;
    MessageRecorder recorder;
    // Members are built in declaration order and destroyed in reverse, so the recorder exists
    // before the main window and outlives it.
    TForm1 form;
};

template <typename Control>
Control& in(QWidget& window, const char* name) {
    return control<Control>(&window, name);
}
void click(QWidget& window, const char* button) {
    in<QPushButton>(window, button).click();
}
void setDate(QWidget& window, const char* picker, QDate date) {
    in<QDateEdit>(window, picker).setDate(date);
}
void chooseRadio(QWidget& window, const char* group, int index) {
    // The index counts the group's radio buttons in findChildren order; at() requires it to be in
    // range.
    in<QWidget>(window, group).findChildren<QRadioButton*>().at(index)->setChecked(true);
}
// Assumes the list rows follow the order of eventListItems(), so row i is item i. Every row whose
// code matches is checked.
void checkEventCode(QWidget& window, std::uint32_t code) {
    auto& list = in<QListWidget>(window, "CheckListSOB");
    for (int item = 0; item < list.count(); ++item) {
        if (ParseEventCode(eventListItems()[static_cast<std::size_t>(item)]) == code) {
            list.item(item)->setCheckState(Qt::Checked);
        }
    }
}

// Each report of the main window's table, built in its window with choices other than the
// window's defaults, and exported with the arguments that say the same.
struct WindowCase {
    const char* report;
    const char* windowName;
    std::function<void(TForm1&)> open;
    std::function<void(QWidget&)> choose;
    QStringList arguments;
};

// The cases share one main window: each opens its window through the menu handler, sets its
// choices, builds with BitBtn1, and must show no message and a non-empty table. It then saves all
// four formats and compares them with the export of its arguments.
TEST_F(ExportMatchesWindow, WritesTheFilesTheWindowsSave) {
    const WindowCase cases[] = {
        {"events",
         "FormRAP",
         [](TForm1& form) { form.N3Click(); },
         [](QWidget& window) {
             setDate(window, "DateTimePicker1", QDate(2013, 6, 25));
             setDate(window, "DateTimePicker2", QDate(2013, 6, 27));
             // Unchecking the lamp filter matches "--lamp all".
             in<QCheckBox>(window, "CheckNUM").setChecked(false);
             in<QCheckBox>(window, "CheckTIM").setChecked(true);
             in<QLineEdit>(window, "MaskEdit1").setText("06:00");
             in<QLineEdit>(window, "MaskEdit2").setText("18:00");
             // The codes are given to the export in hexadecimal without a prefix: 0x3009 and
             // 0x3001 become "3009,3001".
             checkEventCode(window, 0x3009);
             checkEventCode(window, 0x3001);
             // Index 1 of the sort group matches "date-desc".
             chooseRadio(window, "RadioSORT", 1);
         },
         {"events", "--from", "2013-06-25", "--to", "2013-06-27", "--lamp", "all", "--time-from",
          "06:00", "--time-to", "18:00", "--codes", "3009,3001", "--sort", "date-desc"}},
        {"capacity",
         "FormCACC",
         [](TForm1& form) { form.N1Click(); },
         [](QWidget& window) {
             setDate(window, "DateTimePicker1", QDate(2013, 6, 20));
             // 2013-06-30 is kNow's date minus one day, which is the "-1d" given to the export.
             setDate(window, "DateTimePicker2", QDate(2013, 6, 30));
             in<QCheckBox>(window, "CheckLAST").setChecked(false);
             // Sorting by lamp matches "--sort lamp"; unchecking CheckLAST matches "--last no".
             in<QCheckBox>(window, "SortIND").setChecked(true);
         },
         {"capacity", "--from", "2013-06-20", "--to", "-1d", "--last", "no", "--sort", "lamp"}},
        {"condition",
         "FormKKB",
         [](TForm1& form) { form.BatClick(); },
         [](QWidget& window) {
             // Each limit is turned on by its check box, as the export's "--capacity-below" and
             // "--age-above" turn on theirs.
             in<QCheckBox>(window, "CheckCBAT").setChecked(true);
             in<QLineEdit>(window, "EditC").setText("99");
             in<QCheckBox>(window, "CheckTM").setChecked(true);
             in<QLineEdit>(window, "EditY").setText("1.5");
         },
         {"condition", "--capacity-below", "99", "--age-above", "1.5"}},
        {"removed",
         "FormLSVET",
         [](TForm1& form) { form.RabotaClick(); },
         [](QWidget& window) {
             setDate(window, "DateTimePicker1", QDate(2013, 6, 25));
             setDate(window, "DateTimePicker2", QDate(2013, 6, 30));
             // Both later pickers are set to 2013-06-30; the export gets one as "yesterday" from
             // kNow and the other as an explicit date.
             setDate(window, "DateTimePicker3", QDate(2013, 6, 30));
             in<QLineEdit>(window, "MaskEdit1").setText("06:00");
         },
         {"removed", "--from", "2013-06-25", "--to", "yesterday", "--until", "2013-06-30",
          "--time-from", "06:00"}},
        {"employees",
         "FormWORK",
         [](TForm1& form) { form.WORKERClick(); },
         [](QWidget& window) {
             in<QCheckBox>(window, "CheckST").setChecked(true);
             in<QLineEdit>(window, "EditST").setText("2");
         },
         {"employees", "--station", "2"}},
        {"plan",
         "FormRES",
         [](TForm1& form) { form.RESClick(); },
         [](QWidget& window) {
             in<QLineEdit>(window, "EditH").setText("3");
             // Index 0 of the type group matches "--type all".
             chooseRadio(window, "RadioTIP", 0);
         },
         {"plan", "--horizon", "3", "--type", "all"}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.report);
        c.open(form);
        QWidget& window = ownedWindow<QWidget>(&form, c.windowName);
        c.choose(window);
        click(window, "BitBtn1");
        // The first case that shows a message ends the test.
        ASSERT_EQ(messages(), "");
        ASSERT_FALSE(form.reportTable().rows.empty());
        saveFromMainWindow();
        ASSERT_EQ(messages(), "");
        expectSameFiles(c.arguments, {"xls", "xlsx", "txt", "pdf"});
    }
}

// The board is filled asynchronously, so the test waits on its feed before it changes anything. It
// is then saved through its own buttons and its own PDF action.
TEST_F(ExportMatchesWindow, WritesTheBoardTheWindowSaves) {
    form.NOWClick();
    ASSERT_TRUE(WaitForBoard(board().feed()));
    in<QLineEdit>(board(), "MaskSHIFT").setText("04:00");
    // setText does not emit editingFinished, so the signal is emitted by hand to make the board
    // apply the new shift.
    emit in<QLineEdit>(board(), "MaskSHIFT").editingFinished();
    ASSERT_FALSE(board().boardTable().rows.empty());
    recorder.fileNames = {path("window.xls")};
    click(board(), "BitBtn2");
    recorder.fileNames = {path("window.xlsx")};
    click(board(), "BitBtnXLSX");
    recorder.fileNames = {path("window.pdf")};
    board().findChild<QAction*>("Pdf1")->trigger();
    ASSERT_EQ(messages(), "");
    // The board's text file has no window counterpart, so it is checked on its own below.
    expectSameFiles({"board", "--shift", "04:00"}, {"xls", "xlsx", "pdf"});
    // The text file carries the board's counts and time above its rows.
    exportAs({"board", "--shift", "04:00"}, "txt");
    // The export writes Windows-1251 bytes, so they are decoded before comparing.
    const QStringList lines =
        cp1251::toQString(contentsOf(path("export.txt")).toStdString()).split('\n');
    ASSERT_GT(lines.size(), 2);
    // The count after the first label must equal the board's row count; only the line up to the
    // next label is fixed.
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("В шахте: %1, Задержались: ").arg(board().boardTable().rows.size())))
        << lines[0].toStdString();
    // The time shown is the station clock's 23:00:00, not kNow.
    EXPECT_EQ(lines[1], QStringLiteral("Обновлено 23:00:00"));
}

// ---------------------------------------------------------------------------------------------
// The program as cron runs it: no display, its exit status and what it says on stderr.

struct ProgramRun {
    // -1 means the program did not finish or ended abnormally.
    int status = -1;
    QString errors;
};

// The display variables are removed so the program has no display, and ORV_PASSWORD is removed so
// the outer environment cannot supply a password. The extra entries are added afterwards, so a
// case may set ORV_PASSWORD itself. After 60 seconds the process is killed and the empty result is
// returned.
ProgramRun runExport(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("ORV_PASSWORD");
    for (const QString& name : extra.keys()) {
        environment.insert(name, extra.value(name));
    }
    process.setProcessEnvironment(environment);
    // The program's path comes from the build as the macro ORV_REPORT_PROGRAM.
    process.start(QStringLiteral(ORV_REPORT_PROGRAM), QStringList{"export"} + arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "orv_report export did not finish";
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash gives -1 rather than an exit code, so it never matches an expected status.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

class ExportProgram : public ::testing::Test {
  protected:
    // The single accumdis row, lamp 002aaa in March 2013, is what the PDF test looks for. Dropping
    // battall makes the condition report's query fail with status 5.
    static void SetUpTestSuite() {
        test::recreateOrvbaseWithTables();
        MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
        test::mustExecute(
            db,
            "INSERT INTO accumdis (Date, Time, TabNum, FabNum, IDIS, TDIS, Cacc, Cet, Proc, Tip, "
            "ST, Uch, Brig) VALUES ('2013-03-05', '08:00:00', '002aaa', 7, 500, 100, 4000, 5000, "
            "80, 1, 1, 2, 3)");
        // A database that lacks the battery table: the condition report's statement fails.
        test::mustExecute(db, "DROP TABLE battall");
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    // Hidden entries are listed too, so a leftover file whose name starts with a dot would also
    // fail the check.
    QStringList folderEntries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir folder;
};

// In these cases, argument errors give 2 (an unreadable password file does too), connection
// failures 3, files that cannot be written 4, and a failed query 5. After every case the folder
// must hold only "earlier" and "plain", unchanged.
TEST_F(ExportProgram, AnswersEachFailureWithItsStatusAndReason) {
    // "plain" is a file, so "plain/out.xls" asks for a folder where a file already stands.
    QFile notAFolder(path("plain"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // The empty folder "earlier" is given as the output name; it must stay a folder and stay
    // empty.
    ASSERT_TRUE(QDir(folder.path()).mkdir("earlier"));
    const QString closedPort = QStringLiteral("127.0.0.1:1");
    const QString file = path("out.xls");
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        QStringList reasons;  // each on stderr
    };
    const Case cases[] = {
        {"an unknown report", {"bogus", "--format", "xls", "-o", file}, 2, {"bogus", "Usage:"}},
        {"an unknown option",
         {"events", "--colour", "red", "--format", "xls", "-o", file},
         2,
         {"--colour", "Usage:"}},
        {"a date that does not exist",
         {"events", "--from", "2013-02-30", "--format", "xls", "-o", file},
         2,
         {"--from", "2013-02-30"}},
        {"a filter the report lacks",
         {"board", "--lamp", "0001", "--format", "xls", "-o", file},
         2,
         {"--lamp"}},
        {"an unknown format", {"events", "--format", "ods", "-o", file}, 2, {"--format", "ods"}},
        {"no file", {"events", "--format", "xls"}, 2, {"-o"}},
        {"a password on the command line",
         {"events", "--password", "secret", "--format", "xls", "-o", file},
         2,
         {"--password", "ORV_PASSWORD", "--password-file"}},
        // Refused before any connection: the closed port would have given 3.
        {"a lamp number Windows-1251 cannot hold",
         {"events", "--lamp", "灯1", "--host", closedPort, "--format", "xls", "-o", file},
         2,
         {"--lamp", "灯"}},
        {"a server that does not answer",
         {"events", "--host", closedPort, "--format", "xls", "-o", file},
         3,
         {"Can not connect.", "Can't connect"}},
        {"a folder that cannot be",
         {"capacity", "--last", "no", "--format", "xls", "-o", path("plain/out.xls")},
         4,
         {"plain/out.xls"}},
        {"a folder as the file",
         {"capacity", "--last", "no", "--format", "pdf", "-o", path("earlier")},
         4,
         {"earlier"}},
        {"a table the database lacks",
         {"condition", "--format", "xls", "-o", file},
         5,
         {"battall", "1146"}},
        {"a whole number that is not one",
         {"employees", "--section", "3a", "--format", "xls", "-o", file},
         2,
         {"3a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runExport(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.errors.toStdString();
        for (const QString& reason : c.reasons) {
            EXPECT_TRUE(run.errors.contains(reason)) << run.errors.toStdString();
        }
        // No case may create out.xls, including those that connect.
        EXPECT_FALSE(QFile::exists(file));
        // Nothing half-written beside the files, and the folder of the name stays a folder.
        EXPECT_EQ(folderEntries(), (QStringList{"earlier", "plain"}));
        EXPECT_TRUE(QDir(path("earlier")).isEmpty());
    }
}

// The PDF, which needs fonts, is written without a display too; an earlier file of the name
// gives way only to the whole new one.
TEST_F(ExportProgram, WritesAPdfWithoutADisplay) {
    // A short file named "earlier" already stands at the output name; after the run the whole file
    // must read as a PDF with the March row and its creation line.
    const QString file = path("capacity.pdf");
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const ProgramRun run = runExport({"capacity", "--last", "no", "--from", "2013-03-01", "--to",
                                      "2013-03-31", "--format", "pdf", "-o", file});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    const QString text = test::pdfPages(file).join('\n');
    EXPECT_TRUE(text.contains("002aaa")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Создан "))) << text.toStdString();
}

TEST_F(ExportProgram, TakesThePasswordFromItsFileOrTheEnvironment) {
    // A user with SELECT rights only, since the export only needs to read.
    const test::ServerUser user("orv_export", "export-word", "SELECT ON orvbase.*");
    QFile passwordFile(path("password"));
    ASSERT_TRUE(passwordFile.open(QIODevice::WriteOnly));
    // The second line must be ignored: only the first line counts as the password, as the first
    // case's status 0 shows.
    passwordFile.write("export-word\nnot this line\n");
    passwordFile.close();
    QFile wrongFile(path("wrong"));
    ASSERT_TRUE(wrongFile.open(QIODevice::WriteOnly));
    wrongFile.write("guess\n");
    wrongFile.close();
    QProcessEnvironment withPassword;
    withPassword.insert("ORV_PASSWORD", "export-word");
    QProcessEnvironment withWrongPassword;
    withWrongPassword.insert("ORV_PASSWORD", "guess");
    const QString file = path("out.txt");
    const QStringList common{"capacity", "--last", "no", "--user", "orv_export",
                             "--format", "txt",    "-o", file};
    struct Case {
        const char* what;
        QStringList extra;
        QProcessEnvironment environment;
        int status;
    };
    // The file wins over a wrong environment value. A wrong password or none gives 3, the same as
    // an unreachable server, while an unreadable file is refused as an argument with 2.
    const Case cases[] = {
        {"from the file", {"--password-file", path("password")}, {}, 0},
        {"from the environment", {}, withPassword, 0},
        {"the file before the environment",
         {"--password-file", path("password")},
         withWrongPassword,
         0},
        {"a wrong one", {"--password-file", path("wrong")}, {}, 3},
        {"none", {}, {}, 3},
        {"a file that cannot be read", {"--password-file", path("missing")}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's output is removed, so the existence check below reflects only this
        // run.
        QFile::remove(file);
        const ProgramRun run = runExport(common + c.extra, c.environment);
        EXPECT_EQ(run.status, c.status) << run.errors.toStdString();
        // The file exists exactly when the run succeeded.
        EXPECT_EQ(QFile::exists(file), c.status == 0);
    }
}

}  // namespace
}  // namespace orv::report
