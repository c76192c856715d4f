// The report table and the text report on paper: PDFs written from the real windows and read
// back with poppler's tools, as a reader of the file would see them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include "Unit1.h"
#include "UnitR.h"
#include "UnitWORK.h"
#include "cp1251_codec.h"
#include "messages.h"
#include "pdf_text.h"
#include "print_font.h"
#include "schema.h"
#include "table_pages.h"
#include "table_print_commands.h"
#include "test_server.h"
#include "text_viewer.h"
#include "window_lookup.h"

// Texts as texts in the failures' messages, not as the bytes of their characters.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace orv::report {
namespace {

// The number of event rows SetUp inserts and buildEvents expects back. Lamp numbers are LPAD(seq,
// 4, '0'), so the highest is "0150", which the tests look for after sorting and on the last page.
constexpr int kEvents = 150;

using test::pdfPages;

// Hands the tool and its arguments to test::runTool and returns its text unchanged. landscape
// reads pdfinfo's report through it, and the pdftoppm call ignores it.
QString run(const QString& program, const QStringList& arguments) {
    return test::runTool(program, arguments);
}

// Takes "Page size: W x H" from pdfinfo and compares the two numbers. For example, "841.89 x
// 595.28" gives true. If nothing matches, the EXPECT fails, both captures are empty, and 0 > 0
// gives false.
bool landscape(const QString& pdf) {
    const QRegularExpression size(R"(Page size:\s+([\d.]+) x ([\d.]+))");
    const QRegularExpressionMatch match = size.match(run("pdfinfo", {pdf}));
    EXPECT_TRUE(match.hasMatch());
    return match.captured(1).toDouble() > match.captured(2).toDouble();
}

// The main window with an event report of a few pages: each lamp number once, Cyrillic event
// texts in every row.
class Printout : public ::testing::Test {
  protected:
    // The MariaDB sequence table seq_1_to_150 yields one row per seq. Time is seq minutes, so seq
    // 1 is 00:01:00 and seq 150 is 02:30:00. TabNum is the seq padded to four digits, and WTBNUM
    // runs 7001 to 7150. EditHOST is set before BitBtn3 is clicked so that the click sees the test
    // server's host.
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        db = test::connectAsRoot(schema::kDatabaseName);
        test::mustExecute(db,
                          "INSERT INTO event (Date, Time, TabNum, KSOB, ST, Uch, Brig, WTBNUM) "
                          "SELECT '2013-05-01', SEC_TO_TIME(seq * 60), LPAD(seq, 4, '0'), 12297, "
                          "1, 2, 3, seq + 7000 FROM seq_1_to_" +
                              std::to_string(kEvents));
        control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
        control<QPushButton>(&form, "BitBtn3").click();
    }

    // The report is built in the FormRAP window that N3Click opens. The end date is set late in
    // 2013, so all events dated 2013-05-01 fall inside it. A failing ASSERT here ends only this
    // helper, so the calling test goes on with whatever rows it got.
    void buildEvents() {
        form.N3Click();
        auto& events = ownedWindow<TFormRAP>(&form, "FormRAP");
        control<QCheckBox>(&events, "CheckNUM").setChecked(false);
        control<QDateEdit>(&events, "DateTimePicker2").setDate(QDate(2013, 12, 31));
        control<QPushButton>(&events, "BitBtn1").click();
        ASSERT_EQ(form.reportTable().rows.size(), static_cast<std::size_t>(kEvents));
    }

    // Captions are stored as cp1251 bytes. They are decoded and trimmed so they compare with the
    // Unicode text that pdftotext-style extraction returns.
    QStringList captions() const {
        QStringList texts;
        for (const ReportColumn& column : form.reportTable().columns) {
            texts << cp1251::toQString(column.caption).trimmed();
        }
        return texts;
    }
    // The memo's text split into lines. An empty memo still gives one empty string, never an empty
    // list.
    QStringList notes() {
        return control<QPlainTextEdit>(&form, "Memo1").toPlainText().split('\n');
    }
    // Every file the tests write goes into the temporary folder, which QTemporaryDir removes with
    // the fixture.
    QString saved(const QString& name) const { return folder.filePath(name); }
    // An empty string means the recorder saw no message. Several tests assert exactly that before
    // reading a PDF.
    std::string messages() const { return recorder.texts().join(" | ").toStdString(); }

    // Members are destroyed in reverse order, so form and recorder go before folder. Any file the
    // form still holds is closed before the folder is removed.
    QTemporaryDir folder;
    MysqlConnection db;
    MessageRecorder recorder;
    TForm1 form;
};

TEST_F(Printout, APdfHoldsTheTitleEveryHeaderOnEveryPageTheRowsAsShownAndPageNumbers) {
    buildEvents();
    // By lamp number, descending: the shown order is not the loaded one.
    form.LViewColumnClick(3);
    form.LViewColumnClick(3);
    ASSERT_EQ(ReportTable::cellText(form.reportTable().rows.front(), 3), "0150");
    // The user's own notes below the report's lines are not the report's title.
    const QStringList titles = notes();
    control<QPlainTextEdit>(&form, "Memo1").appendPlainText(QStringLiteral("Заметка смены"));
    recorder.fileNames = {saved("events.pdf")};
    form.Pdf1Click();
    ASSERT_EQ(messages(), "");
    ASSERT_EQ(recorder.fileRequests.size(), 1u);
    EXPECT_EQ(recorder.fileRequests[0].defaultSuffix, "pdf");

    const QStringList pages = pdfPages(saved("events.pdf"));
    ASSERT_GE(pages.size(), 3);
    ASSERT_EQ(titles.size(), 1);  // the event report writes its creation line only
    ASSERT_TRUE(titles[0].startsWith(QStringLiteral("Создан ")));
    EXPECT_FALSE(pages.join('\n').contains(QStringLiteral("Заметка")));
    // Every title must appear on page 1 before the first column header, that is, above the table.
    const qsizetype firstHeader = pages[0].indexOf(QStringLiteral("Инд.номер"));
    for (const QString& title : titles) {
        const qsizetype at = pages[0].indexOf(title.trimmed());
        EXPECT_GE(at, 0) << title.toStdString();
        EXPECT_LT(at, firstHeader) << title.toStdString();
    }
    // Every page repeats all captions and carries "стр. N из M", with M the page count. For
    // example, page 2 of 3 reads "стр. 2 из 3".
    for (int page = 0; page < pages.size(); ++page) {
        for (const QString& caption : captions()) {
            EXPECT_TRUE(pages[page].contains(caption))
                << "page " << page + 1 << " lacks " << caption.toStdString();
        }
        EXPECT_TRUE(
            pages[page].contains(QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pages.size())))
            << "page " << page + 1;
        // The title is printed on the first page only.
        if (page > 0) {
            EXPECT_FALSE(pages[page].contains(titles[0])) << "page " << page + 1;
        }
    }
    // Every row's texts, in the shown order.
    const QString all = pages.join('\n');
    // Starting at -1 lets a first match at offset 0 pass the strictly-greater check. Each later
    // lamp must be found further on than the one before.
    qsizetype previous = -1;
    for (const ReportRow& row : form.reportTable().rows) {
        const QString lamp = cp1251::toQString(ReportTable::cellText(row, 3));
        // The word boundaries keep a lamp from matching inside a longer number. The match spans
        // the whole line that holds it, so every cell of the row must lie on one extracted line.
        const QRegularExpression line(QStringLiteral(R"(^.*\b%1\b.*$)").arg(lamp),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(all);
        ASSERT_TRUE(match.hasMatch()) << lamp.toStdString();
        EXPECT_GT(match.capturedStart(), previous) << lamp.toStdString();
        previous = match.capturedStart();
        for (int column = 0; column < static_cast<int>(form.reportTable().columns.size());
             ++column) {
            const QString cell = cp1251::toQString(ReportTable::cellText(row, column)).trimmed();
            EXPECT_TRUE(match.captured().contains(cell))
                << lamp.toStdString() << " lacks " << cell.toStdString();
        }
    }
    // Checks that a Cyrillic event text of the rows survives into the PDF's text.
    EXPECT_TRUE(all.contains(QStringLiteral("СНЯТИЕ")));
    EXPECT_TRUE(landscape(saved("events.pdf")));
    // The first page as a picture, for a look with the eyes.
    run("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", saved("events.pdf"), saved("page")});
    EXPECT_TRUE(QFile::exists(saved("page-1.png")) || QFile::exists(saved("page-01.png")) ||
                QFile::exists(saved("page-001.png")));
}

// With printerFiles empty, the first Print1Click is the cancelled dialog. The folder must hold
// only the second print's file, proving the cancel wrote nothing.
TEST_F(Printout, ThePrintDialogSendsTheSamePagesAndACancelPrintsNothing) {
    buildEvents();
    form.Print1Click();  // cancelled: no printer chosen
    EXPECT_EQ(recorder.printDialogs, 1);
    recorder.printerFiles = {saved("printed.pdf")};
    form.Print1Click();
    EXPECT_EQ(recorder.printDialogs, 2);
    EXPECT_EQ(messages(), "");
    const QStringList pages = pdfPages(saved("printed.pdf"));
    ASSERT_GE(pages.size(), 3);
    // Without a sort the rows keep their loaded order, and the test expects lamp 0150 and the
    // final page number on the last page.
    EXPECT_TRUE(pages.back().contains(QStringLiteral("стр. %1 из %1").arg(pages.size())));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("0150")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"printed.pdf"});
}

// The first pass has no report built at all, and the second has one built from an emptied event
// table. Both must answer both commands with the same message. fileRequests and printDialogs are
// not cleared between passes, so zero means zero over both.
TEST_F(Printout, AnEmptyTablePrintsNothingAndSaysSo) {
    for (const bool built : {false, true}) {
        if (built) {
            test::mustExecute(db, "DELETE FROM event");
            form.N3Click();
            auto& events = ownedWindow<TFormRAP>(&form, "FormRAP");
            control<QPushButton>(&events, "BitBtn1").click();
            ASSERT_TRUE(form.reportTable().rows.empty());
        }
        recorder.shown.clear();
        recorder.fileNames = {saved("empty.pdf")};
        recorder.printerFiles = {saved("empty-printed.pdf")};
        form.Pdf1Click();
        form.Print1Click();
        EXPECT_EQ(recorder.texts(),
                  QStringList(2, QStringLiteral("Таблица пуста: печатать нечего.")));
        EXPECT_TRUE(recorder.fileRequests.empty());
        EXPECT_EQ(recorder.printDialogs, 0);
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(Printout, APdfThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    buildEvents();
    // A plain file named like the target's folder makes "not-a-folder/events.pdf" impossible to
    // create. The blocker must then be the folder's only file.
    QFile blocker(saved("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    recorder.fileNames = {saved("not-a-folder/events.pdf")};
    form.Pdf1Click();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Файл не создан")});
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"not-a-folder"});
}

TEST_F(Printout, ALongTextWrapsInItsCellInsteadOfVanishing) {
    // The comment is converted to cp1251 bytes before it reaches SQL. value() requires that every
    // character has a cp1251 form.
    const std::string comment =
        cp1251::fromUtf8(
            "Переведён на участок номер семь после обучения; лампу сдавать лично мастеру смены, "
            "при задержке звонить диспетчеру по внутреннему телефону")
            .value();
    test::mustExecute(db, cp1251::fromUtf8("INSERT INTO worker (TabNum, Famile, Name, Patron) "
                                           "VALUES ('0077', 'Иванов', 'Пётр', 'Ильич')")
                              .value());
    // This UPDATE has no WHERE and sets every worker row. The assertion of one report row below
    // shows only the inserted worker is there.
    test::mustExecute(db, "UPDATE worker SET COMMENT = '" + comment + "'");
    form.WORKERClick();
    control<QPushButton>(&ownedWindow<TFormWORK>(&form, "FormWORK"), "BitBtn1").click();
    ASSERT_EQ(form.reportTable().rows.size(), 1u);
    recorder.fileNames = {saved("workers.pdf")};
    form.Pdf1Click();
    ASSERT_EQ(messages(), "");
    const QString text = pdfPages(saved("workers.pdf")).join(' ');
    const QStringList words = cp1251::toQString(comment).split(' ');
    for (const QString& word : words) {
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
    }
    // Wrapped within its cell: the comment's first and last words stand on different lines.
    const auto lineOf = [&text](const QString& word) {
        // The line of a word is the number of newlines before its first occurrence. Pages are
        // joined with a blank, so only the newlines within pages count.
        return text.left(text.indexOf(word)).count('\n');
    };
    EXPECT_LT(lineOf(words.front()), lineOf(words.back()));
}

// Line breaks of any convention in a cell break its line, on paper and in the PDF alike, and a
// tab is a blank: none of them is drawn as a glyph of its own.
TEST_F(Printout, LineBreaksInACellBreakItsLineAndATabIsABlank) {
    struct Case {
        const char* lamp;
        // The doubled backslashes put \r, \n and \t escapes into the SQL literal. The server turns
        // those into the control characters themselves.
        const char* comment;  // as the server reads it
        QString first;
        QString second;
        bool oneLine;
    };
    const Case cases[] = {
        {"0001", "первая\\rвторая", QStringLiteral("первая"), QStringLiteral("вторая"), false},
        {"0002", "третья\\nчетвёртая", QStringLiteral("третья"), QStringLiteral("четвёртая"),
         false},
        {"0003", "пятая\\r\\nшестая", QStringLiteral("пятая"), QStringLiteral("шестая"), false},
        {"0004", "седьмая\\tвосьмая", QStringLiteral("седьмая"), QStringLiteral("восьмая"), true},
    };
    for (const Case& c : cases) {
        test::mustExecute(
            db, cp1251::fromUtf8(std::string("INSERT INTO worker (TabNum, Famile, "
                                             "Name, Patron, COMMENT) VALUES ('") +
                                 c.lamp + "', 'Иванов', 'Пётр', 'Ильич', '" + c.comment + "')")
                    .value());
    }
    form.WORKERClick();
    control<QPushButton>(&ownedWindow<TFormWORK>(&form, "FormWORK"), "BitBtn1").click();
    ASSERT_EQ(form.reportTable().rows.size(), std::size(cases));
    recorder.fileNames = {saved("workers.pdf")};
    form.Pdf1Click();
    recorder.printerFiles = {saved("printed.pdf")};
    form.Print1Click();
    ASSERT_EQ(messages(), "");
    // Both routes, the saved PDF and the printer's file, must give the same breaks.
    for (const char* pdf : {"workers.pdf", "printed.pdf"}) {
        SCOPED_TRACE(pdf);
        const QString text = pdfPages(saved(pdf)).join('\n');
        // Neither a carriage return nor a tab may be drawn as a character of its own.
        EXPECT_FALSE(text.contains('\r'));
        EXPECT_FALSE(text.contains('\t'));
        const QStringList lines = text.split('\n');
        // Returns the index of the first line containing the word, or -1 if no line does.
        const auto lineOf = [&lines](const QString& word) {
            for (qsizetype line = 0; line < lines.size(); ++line) {
                if (lines[line].contains(word)) {
                    return line;
                }
            }
            return qsizetype(-1);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.lamp);
            ASSERT_GE(lineOf(c.first), 0);
            // A tab becomes one or more blanks between the two words on the same line. Any real
            // break instead puts the second word on the very next line.
            if (c.oneLine) {
                EXPECT_TRUE(lines[lineOf(c.first)].contains(
                    QRegularExpression(QStringLiteral("%1 +%2").arg(c.first, c.second))));
            } else {
                EXPECT_EQ(lineOf(c.second), lineOf(c.first) + 1);
            }
        }
    }
}

TEST_F(Printout, TheTextViewerPrintsWhatItShows) {
    buildEvents();
    // The current directory is moved into the temporary folder before N4Click. Any file the viewer
    // writes relative to it therefore lands there and is removed with it.
    QDir::setCurrent(folder.path());
    form.N4Click();
    auto& viewer = ownedWindow<TextViewer>(&form, "TextViewer");
    recorder.fileNames = {saved("text.pdf")};
    viewer.Pdf1Click();
    recorder.printerFiles = {saved("text-printed.pdf")};
    viewer.Print1Click();
    EXPECT_EQ(messages(), "");
    for (const char* pdf : {"text.pdf", "text-printed.pdf"}) {
        const QString text = pdfPages(saved(pdf)).join('\n');
        EXPECT_TRUE(text.contains(QStringLiteral("Инд.номер"))) << pdf;
        EXPECT_TRUE(text.contains(QStringLiteral("0150"))) << pdf;
        EXPECT_TRUE(text.contains(QStringLiteral("СНЯТИЕ"))) << pdf;
    }
}

// Actions are found by their object names. Pdf1 must have no shortcut at all, which an empty
// QKeySequence expresses.
TEST_F(Printout, TheMenusNameTheCommandsAndTheirKeys) {
    struct Case {
        const char* action;
        QString caption;
        QKeySequence keys;
    };
    const Case cases[] = {
        {"N4", QStringLiteral("Просмотр"), QKeySequence(Qt::Key_F3)},
        {"Excell1", QStringLiteral("Сохранить .xls"), QKeySequence::Save},
        {"Print1", QStringLiteral("Печать..."), QKeySequence::Print},
        {"Pdf1", QStringLiteral("Сохранить PDF..."), QKeySequence()},
    };
    for (const Case& c : cases) {
        auto* action = form.findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr) << c.action;
        EXPECT_EQ(action->text(), c.caption) << c.action;
        EXPECT_EQ(action->shortcut(), c.keys) << c.action;
    }
}

// A narrow table fits an upright page; a wide one turns the page.
TEST(TablePrintout, ThePageTurnsOnlyWhenTheColumnsNeedIt) {
    QTemporaryDir folder;
    // Three columns of 120 pixels (360 in all) must fit an upright page. Three of 400 (1200 in
    // all) must turn it.
    for (const int columnWidth : {120, 400}) {
        QStandardItemModel model(3, 3);
        QTableView view;
        view.setModel(&model);
        for (int column = 0; column < 3; ++column) {
            view.horizontalHeader()->resizeSection(column, columnWidth);
            model.setHeaderData(column, Qt::Horizontal, QStringLiteral("Столбец %1").arg(column));
        }
        const QString pdf = folder.filePath(QString::number(columnWidth) + ".pdf");
        {
            QPdfWriter writer(pdf);
            ASSERT_TRUE(DrawTablePrintout(
                writer, {&model, ShownColumns(*view.horizontalHeader()), {"Заголовок"}}));
        }
        EXPECT_EQ(landscape(pdf), columnWidth == 400) << columnWidth;
        EXPECT_TRUE(pdfPages(pdf).front().contains(QStringLiteral("Столбец 2")));
    }
}

// The program's own PDF of a printout.
bool writePdf(const QString& path, const TablePrintout& printout) {
    QFile file(path);
    // If the file cannot be opened, WriteTablePdf is never called and the result is false. The
    // QFile closes the file when it goes out of scope.
    return file.open(QIODevice::WriteOnly) && WriteTablePdf(file, printout);
}

// The same printout on paper, a PDF printer's paper: through Qt's PDF engine.
bool printToPdf(const QString& path, const TablePrintout& printout) {
    QPdfWriter writer(path);
    // Fixing A4 here gives the page size the program's own PDF is compared against. The writer's
    // destruction on return finishes the file.
    writer.setPageSize(QPageSize(QPageSize::A4));
    return DrawTablePrintout(writer, printout);
}

QStringList wordsOf(const QString& page) {
    // simplified() collapses every run of blanks and newlines into one blank. Pages compare by
    // words and their order, not by where lines break.
    return page.simplified().split(' ');
}

// The printer and the PDF file get the very same pages: the same words on each, in the same
// order, the wrapped texts and the title included.
TEST(TablePrintout, PaperAndPdfFileHoldTheSamePages) {
    QStandardItemModel model(120, 3);
    for (int row = 0; row < model.rowCount(); ++row) {
        model.setData(model.index(row, 0), row + 1);
        model.setData(model.index(row, 1), QStringLiteral("Сидоров С.С. %1").arg(row));
        // Rows 3, 13, …, 113, twelve in all, get a long text that has to wrap in the 130-pixel
        // column.
        if (row % 10 == 3) {
            model.setData(model.index(row, 2),
                          QStringLiteral("лампу сдавать лично мастеру смены, при задержке "
                                         "звонить диспетчеру %1")
                              .arg(row));
        }
    }
    QTableView view;
    view.setModel(&model);
    for (const auto& [column, width] : {std::pair{0, 60}, {1, 160}, {2, 130}}) {
        view.horizontalHeader()->resizeSection(column, width);
    }
    const TablePrintout printout{
        &model, ShownColumns(*view.horizontalHeader()), {"Заголовок отчёта"}};
    QTemporaryDir folder;
    const QString paper = folder.filePath("paper.pdf");
    const QString direct = folder.filePath("direct.pdf");
    ASSERT_TRUE(printToPdf(paper, printout));
    ASSERT_TRUE(writePdf(direct, printout));
    const QStringList paperPages = pdfPages(paper);
    const QStringList directPages = pdfPages(direct);
    ASSERT_GE(directPages.size(), 3);
    // Both routes must break the 120 rows into the same number of pages. Each page must hold the
    // same words in the same order.
    ASSERT_EQ(paperPages.size(), directPages.size());
    for (int page = 0; page < directPages.size(); ++page) {
        EXPECT_EQ(wordsOf(paperPages[page]), wordsOf(directPages[page])) << "page " << page + 1;
    }
    EXPECT_EQ(landscape(paper), landscape(direct));
}

// More distinct characters than one of the file's font resources can name: every one of them
// still reads back, also where a text changes from one resource to the next.
TEST(TablePrintout, APdfKeepsEveryCharacterOfManyAlphabets) {
    QString characters;
    const auto add = [&characters](char16_t first, char16_t last) {
        for (char16_t code = first; code <= last; ++code) {
            characters += QChar(code);
        }
    };
    // The ranges give 10 + 26 + 26 + 96 + 17 + 7 + 25 + 23 + 31 = 261 characters, more than the
    // 256 the assertion requires. U+03A2 and the two signs U+00D7 and U+00F7 lie outside the
    // ranges.
    add(u'0', u'9');
    add(u'A', u'Z');
    add(u'a', u'z');
    add(u'\u0400', u'\u045F');  // Cyrillic
    add(u'\u0391', u'\u03A1');  // Greek
    add(u'\u03A3', u'\u03A9');
    add(u'\u03B1', u'\u03C9');
    add(u'\u00C0', u'\u00D6');  // Latin-1 letters
    add(u'\u00D8', u'\u00F6');
    ASSERT_GT(characters.size(), 256);
    QStandardItemModel model(0, 1);
    // Cells of 20 characters each give 14 rows, the last holding the single 261st character. Some
    // cells straddle the point where one font resource ends and the next begins.
    for (qsizetype at = 0; at < characters.size(); at += 20) {
        model.appendRow(new QStandardItem(characters.mid(at, 20)));
    }
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->resizeSection(0, 400);
    QTemporaryDir folder;
    const QString pdf = folder.filePath("alphabets.pdf");
    ASSERT_TRUE(writePdf(pdf, {&model, ShownColumns(*view.horizontalHeader()), {}}));
    const QString text = pdfPages(pdf).join('\n');
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString cell = model.index(row, 0).data().toString();
        EXPECT_TRUE(text.contains(cell)) << cell.toStdString();
    }
}

TEST(TablePrintout, TextsWrapBetweenWordsAndWithinAWordOnlyWhenItIsTooLong) {
    PrintFont font(8);
    // The 0.1 lets a text exactly the limit's width still fit. For example, "мастеру смены" stays
    // on one line and only "звонить" moves down.
    const auto width = [&font](const char16_t* text) { return font.width(text) + 0.1; };
    struct Case {
        QString text;
        double width;
        QStringList lines;
    };
    const Case cases[] = {
        {"короткий", 1000, {"короткий"}},
        {"мастеру смены звонить", width(u"мастеру смены"), {"мастеру смены", "звонить"}},
        {"мастеру   смены", width(u"мастеру"), {"мастеру", "смены"}},
        {"диспетчеру", width(u"диспет"), {"диспет", "черу"}},
        {"первая\nвторая", 1000, {"первая", "вторая"}},
        {"первая\rвторая", 1000, {"первая", "вторая"}},
        {"первая\r\nвторая\n\rтретья", 1000, {"первая", "вторая", "", "третья"}},
        {"мастеру\nсмены звонить", width(u"мастеру"), {"мастеру", "смены", "звонить"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        // The views point into c.text, which lives through the loop, and each is copied to a
        // QString at once.
        for (const QStringView line : WrapText(c.text, c.width, font)) {
            lines << line.toString();
        }
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
    }
}

// The desktop's font for the time of a test.
class DesktopFont {
  public:
    // The check compares only the family before " [". For example, "Nimbus Sans [UKWN]" is matched
    // as "Nimbus Sans".
    explicit DesktopFont(const QString& family) {
        QGuiApplication::setFont(QFont(family));
        // Qt names the foundry only where the family has several.
        EXPECT_TRUE(
            QFontInfo(QGuiApplication::font()).family().startsWith(family.section(" [", 0, 0)));
    }
    ~DesktopFont() { QGuiApplication::setFont(earlier_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

  private:
    // Member initializers run before the constructor body, so this keeps the font from before
    // setFont, and the destructor restores it.
    const QFont earlier_ = QGuiApplication::font();
};

// The font program a PDF embeds keeps the glyphs used, under their own numbers (the pages name
// glyphs by number), with the parts they are built from, and leaves the others out, whether the
// font's outlines are TrueType or CFF.
TEST(TablePrintout, TheEmbeddedFontKeepsTheGlyphsUsedUnderTheirNumbers) {
    struct Case {
        QString family;
        const char* outlines;  // the table that holds them
    };
    // "CFF " keeps its trailing blank as a four-character table tag. The ASSERT below proves the
    // chosen desktop font really has outlines of that kind.
    const Case cases[] = {{"DejaVu Sans", "glyf"}, {"Nimbus Sans [UKWN]", "CFF "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        const DesktopFont desktop(c.family);
        PrintFont font(8);
        ASSERT_FALSE(font.fontTable(c.outlines).isEmpty());
        std::vector<quint32> used;
        for (const QChar character : QStringLiteral("ЁжйZ7")) {
            used.push_back(font.glyph(character));
        }
        QRawFont whole = QRawFont::fromFont(font.font());
        whole.setPixelSize(100);
        // Both fonts are sized at 100 pixels so their glyph paths compare exactly. Equal paths
        // under the same numbers show the subset did not renumber its glyphs.
        const QRawFont cut(font.subset(used), 100);
        ASSERT_TRUE(cut.isValid());
        for (const quint32 glyph : used) {
            EXPECT_FALSE(whole.pathForGlyph(glyph).isEmpty()) << glyph;
            EXPECT_EQ(cut.pathForGlyph(glyph), whole.pathForGlyph(glyph)) << glyph;
        }
        // 'Q' is not among the glyphs handed to subset. It must be drawable in the whole font but
        // empty in the cut one.
        const quint32 unused = font.glyph('Q');
        EXPECT_FALSE(whole.pathForGlyph(unused).isEmpty());
        EXPECT_TRUE(cut.pathForGlyph(unused).isEmpty());
    }
}

// Each of the given texts in a cell of its own, one column wide enough for the longest.
struct OneColumn {
    // The model is declared before the view, so it is built before setModel uses it and destroyed
    // after the view.
    explicit OneColumn(const QStringList& texts, int pixels = 400) : model(0, 1) {
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Текст"));
        for (const QString& text : texts) {
            model.appendRow(new QStandardItem(text));
        }
        view.setModel(&model);
        view.horizontalHeader()->resizeSection(0, pixels);
    }
    // Each call builds the printout from the header's current sections and the given titles.
    TablePrintout printout(const QStringList& titles = {}) {
        return {&model, ShownColumns(*view.horizontalHeader()), titles};
    }

    QStandardItemModel model;
    QTableView view;
};

// A PDF embeds the font it draws with whatever the desktop's font: one of CFF outlines (Nimbus
// Sans, Cantarell, URW Gothic) as it is, one it cannot embed (Type 1) replaced by one it can, so
// that a reader never draws another font's glyphs of the same numbers: wrong letters.
TEST(TablePrintout, APdfEmbedsTheFontItDrawsWithWhateverTheDesktopFont) {
    struct Case {
        QString desktop;  // the family, the foundry telling the font's two files apart
        const char* embedded;
    };
    // Each case names the family whose embedded font the PDF must carry. The foundry in brackets
    // picks between the two files that share the family "Nimbus Sans".
    const Case cases[] = {
        {"Nimbus Sans [UKWN]", "NimbusSans"},  // OpenType of CFF outlines
        {"Nimbus Sans [urw]", "DejaVuSans"},   // Type 1
    };
    const QStringList texts = {QStringLiteral("Съешь же ещё этих мягких французских булок"),
                               QStringLiteral("The quick brown fox jumps over the lazy dog 0123")};
    OneColumn table(texts);
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop.toStdString());
        const DesktopFont desktop(c.desktop);
        const QString pdf = folder.filePath(QString(c.embedded) + ".pdf");
        ASSERT_TRUE(writePdf(pdf, table.printout({QStringLiteral("Шрифт")})));
        const std::vector<test::PdfFont> fonts = test::checkPdf(pdf);
        ASSERT_FALSE(fonts.empty());
        for (const test::PdfFont& font : fonts) {
            // A subset font's name in a PDF is a tag, '+', then the font's name. Every font the
            // file embeds must be the expected one.
            EXPECT_TRUE(font.name.contains(QString('+') + c.embedded)) << font.name.toStdString();
        }
        const QString text = pdfPages(pdf).join('\n');
        for (const QString& cell : texts) {
            EXPECT_TRUE(text.contains(cell)) << cell.toStdString();
        }
    }
}

// The lines of each page that hold anything.
QStringList filledLines(const QString& page) {
    // Lines are trimmed, and blank ones are dropped. The first and last filled lines of a page can
    // then be compared directly.
    QStringList lines;
    for (const QString& line : page.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << line.trimmed();
        }
    }
    return lines;
}

// A row taller than a page goes on over the next pages, under the header repeated: none of its
// words is lost below the page or drawn over the page number, on paper and in the PDF alike.
TEST(TablePrintout, ARowTallerThanAPageGoesOnOverTheNextPages) {
    QStringList words;
    // The single cell of 400 words at 120 pixels needs at least three pages. It sits between
    // "первая" and "последняя".
    for (int word = 1; word <= 400; ++word) {
        words << QStringLiteral("слово%1").arg(word);
    }
    OneColumn table({QStringLiteral("первая"), words.join(' '), QStringLiteral("последняя")}, 120);
    const TablePrintout printout = table.printout({QStringLiteral("Заголовок")});
    QTemporaryDir folder;
    const QString paper = folder.filePath("paper.pdf");
    const QString direct = folder.filePath("direct.pdf");
    ASSERT_TRUE(printToPdf(paper, printout));
    ASSERT_TRUE(writePdf(direct, printout));
    for (const QString& pdf : {paper, direct}) {
        SCOPED_TRACE(pdf.toStdString());
        const QStringList pages = pdfPages(pdf);
        ASSERT_GE(pages.size(), 3);
        QStringList printed;
        for (int page = 0; page < pages.size(); ++page) {
            const QStringList lines = filledLines(pages[page]);
            ASSERT_FALSE(lines.isEmpty()) << "page " << page + 1;
            // Each page ends with its page number and begins with the title on page 1, then with
            // the repeated header "Текст". No word of the long row may come after the number.
            EXPECT_EQ(lines.back(),
                      QStringLiteral("стр. %1 из %2").arg(page + 1).arg(pages.size()));
            EXPECT_EQ(lines.front(),
                      page == 0 ? QStringLiteral("Заголовок") : QStringLiteral("Текст"));
            for (const QString& word : pages[page].simplified().split(' ')) {
                if (word.startsWith(QStringLiteral("слово"))) {
                    printed << word;
                }
            }
        }
        // The words gathered page by page must equal the full list, in order, with none lost or
        // printed twice.
        EXPECT_EQ(printed, words);
        EXPECT_TRUE(pages.front().contains(QStringLiteral("первая")));
        EXPECT_TRUE(pages.back().contains(QStringLiteral("последняя")));
    }
}

}  // namespace
}  // namespace orv::report
