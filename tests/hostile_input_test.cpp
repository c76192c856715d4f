// Every text box of every window of the three programs holds, in turn, each of a table of hostile
// texts while each button of its window is pressed, against the test server with its general query
// log on. A command either tells the user and stops, having sent the first statements of what it
// sends with a plain value, or sends statements of the same structure as with a plain value; no
// table changes but the one its statements name, and the register keeps exactly what was typed.
// Windows, boxes, buttons and check boxes are found by walking the windows, so that new ones are
// covered without a change here. All of it runs again with server-wide sql_modes that stations
// set: quotes as names, backslashes as plain characters, and no strict mode.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "admin/Unit1.h"
#include "cp1251_codec.h"
#include "general_log.h"
#include "messages.h"
#include "patch/Unit3.h"
#include "report/Unit1.h"
#include "report/board/UnitNOW.h"
#include "schema.h"
#include "statement_structure.h"
#include "station_loader.h"
#include "test_server.h"
#include "window_lookup.h"

namespace orv {
namespace {

using test::rowsOf;

struct HostileText {
    const char* name;
    QString text;
};

// Every character Windows-1251 has from 0x20 on (0x98 is no character of it).
QString everyCharacterFromBlank() {
    QString text;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (cp1251::isAssigned(static_cast<unsigned char>(byte))) {
            text += QChar(cp1251::toUnicode(static_cast<unsigned char>(byte)));
        }
    }
    return text;
}

// Quotes and backslashes throughout, so that escaping doubles much of its length.
QString tenThousandCharacters() {
    QString text;
    while (text.size() < 10000) {
        text += QStringLiteral("'\"\\x");
    }
    text.truncate(10000);
    return text;
}

const std::vector<HostileText>& hostileTexts() {
    static const std::vector<HostileText> texts = {
        {"a double quote", "\""},
        {"an apostrophe", "'"},
        {"a backslash at the end", "0101\\"},
        {"a quoted OR", "\" OR \"1\"=\"1"},
        {"a numeric OR", "1 OR 1=1"},
        {"a second statement", "1; DROP TABLE worker"},
        {"a closing parenthesis", "1)"},
        {"10,000 characters", tenThousandCharacters()},
        {"every Windows-1251 character", everyCharacterFromBlank()},
        {"a character Windows-1251 lacks", QStringLiteral("漢")},
        {"an empty text", ""},
        {"blanks only", "   "},
    };
    return texts;
}

// The controls of a window itself, not of the windows it owns.
template <typename Control>
std::vector<Control*> ownControls(QWidget* window) {
    std::vector<Control*> found;
    for (Control* control : window->findChildren<Control*>()) {
        if (control->window() == window) {
            found.push_back(control);
        }
    }
    return found;
}

// What a user can type into: a line edit (not the one inside a date picker) or a multi-line box,
// neither of them read-only.
bool isTextBox(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        return !line->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(line->parentWidget());
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        return !memo->isReadOnly();
    }
    return false;
}

std::vector<QWidget*> textBoxesOf(QWidget* window) {
    std::vector<QWidget*> boxes = ownControls<QWidget>(window);
    std::erase_if(boxes, [](QWidget* widget) { return !isTextBox(widget); });
    return boxes;
}

QString textOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        return line->text();
    }
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

void setTextOf(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->setText(text);
    } else {
        static_cast<QPlainTextEdit*>(box)->setPlainText(text);
    }
}

std::string windowName(QWidget* window) {
    return std::string(window->metaObject()->className());
}

std::string describe(QWidget* window, QWidget* box, const QPushButton* button, bool checked,
                     const char* hostile) {
    return windowName(window) + " box " + box->objectName().toStdString() + " holding " + hostile +
           ", button " + button->objectName().toStdString() + ", check boxes " +
           (checked ? "on" : "off");
}

// Every window the programs made that has a box to type into, in a stable order.
std::vector<QWidget*> windowsWithTextBoxes() {
    std::vector<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!textBoxesOf(window).empty()) {
            windows.push_back(window);
        }
    }
    std::sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
        return std::pair(windowName(a), a->objectName()) <
               std::pair(windowName(b), b->objectName());
    });
    return windows;
}

std::string shapeText(const std::string& statement) {
    return fuzz::describeStructure(fuzz::statementStructure(statement));
}

// The table a change statement writes (INSERT INTO t, UPDATE t, DELETE FROM t), in lower case;
// empty for any other statement.
std::string writtenTable(const std::string& statement) {
    std::vector<std::string> words;
    for (const fuzz::Token& token : fuzz::tokenizeStatement(statement)) {
        if (token.kind == fuzz::TokenKind::Word && words.size() < 3) {
            words.push_back(QString::fromStdString(token.text).toLower().toStdString());
        }
    }
    if (words.size() == 3 && ((words[0] == "insert" && words[1] == "into") ||
                              (words[0] == "delete" && words[1] == "from"))) {
        return words[2];
    }
    if (words.size() >= 2 && words[0] == "update") {
        return words[1];
    }
    return {};
}

// What one press produced.
struct Outcome {
    std::vector<std::string> statements;  // as the server received them, in order
    QStringList messages;
    std::set<std::string> changed;  // what the fingerprint shows changed
};

// Where the register stores its boxes, and how many characters it keeps.
struct StoredBox {
    const char* box;
    const char* column;
    int kept;  // -1: all
    bool text;
};
constexpr StoredBox kStoredBoxes[] = {
    {"EditTN", "TabNum", -1, true},     {"EditF", "Famile", -1, true},
    {"EditN", "Name", -1, true},        {"EditP", "Patron", -1, true},
    {"EditST", "ST", -1, false},        {"EditU", "Uch", -1, false},
    {"EditB", "Brig", -1, false},       {"EditWT", "WTEL", -1, true},
    {"EditWN", "WTBNUM", -1, false},    {"EditNFIND", "NUMFIND", 16, true},
    {"EditNMESS", "NUMCALL", 16, true}, {"Memo1", "COMMENT", 200, true},
};

constexpr const char* kWorkerRows =
    "INSERT INTO worker (TabNum, Famile, Name, Patron, ST, Uch, Brig, WTEL, WTBNUM, NUMFIND, "
    "NUMCALL, COMMENT) VALUES ('0101', 'A', 'B', 'C', 1, 0, 0, '11', 501, '1001', '2002', 'x'), "
    "('0102', 'D', 'E', 'F', 2, 0, 0, '12', 502, '', '', '')";
constexpr int kWorkerRowCount = 2;

// The server's global sql_mode during a run. A mode can only change how a statement reads what
// reaches it; with the check boxes off a filter box sends nothing, and the record boxes send the
// same with them on, so the other modes press with the check boxes on only.
struct ServerMode {
    const char* name;
    const char* modes;
    test::GlobalSqlMode::Change change;
    bool checksOffToo;
};

constexpr ServerMode kServerModes[] = {
    {"ServersOwn", "", test::GlobalSqlMode::Change::Add, true},
    {"NoBackslashEscapes", "NO_BACKSLASH_ESCAPES", test::GlobalSqlMode::Change::Add, false},
    {"AnsiQuotes", "ANSI_QUOTES", test::GlobalSqlMode::Change::Add, false},
    {"AnsiQuotesAndNoBackslashEscapes", "ANSI_QUOTES,NO_BACKSLASH_ESCAPES",
     test::GlobalSqlMode::Change::Add, false},
    {"NoStrictMode", "", test::GlobalSqlMode::Change::Replace, false},
};

class HostileInput : public ::testing::TestWithParam<ServerMode> {
  protected:
    void SetUp() override {
        serverMode.emplace(GetParam().modes, GetParam().change);
        test::recreateOrvbaseWithTables();
        db = test::connectAsRoot(schema::kDatabaseName);
        // Indexed as orv_admin creates it, so that no press adds an index to what is compared.
        gen::createIndexes(db);
        test::mustExecute(db,
                          "INSERT INTO event (Date, Time, TabNum, KSOB, ST, Uch, Brig, WTBNUM) "
                          "VALUES ('2013-09-06', '07:10:00', '010aaa', 12297, 1, 2, 3, 501), "
                          "('2013-09-06', '15:20:00', '0102', 12297, 1, 2, 3, 502)");
        for (const char* table : {"accumdis", "battdisrep"}) {
            test::mustExecute(db, std::string("INSERT INTO ") + table +
                                      " (Date, Time, TabNum, Cacc, Cet, Proc, ST) VALUES "
                                      "('2013-05-01', '08:00:00', '002aaa', 900, 1000, 90, 1)");
        }
        test::mustExecute(db,
                          "INSERT INTO battall (Date, Time, TabNum, DATESMB, KZR, Cacc, Cet, "
                          "Proc, Tip, ST) VALUES ('2013-05-01', '08:00:00', '002aaa', "
                          "'2010-01-01', 400, 700, 1000, 70, 1, 1)");
        test::mustExecute(db, kWorkerRows);
        ownThread = rowsOf(db, "SELECT CONNECTION_ID()").front().front();
        log.emplace(db);
        pristine = fingerprint();
        for (QWidget* window : windowsWithTextBoxes()) {
            for (QWidget* box : textBoxesOf(window)) {
                plainTexts[box] = plainTextOf(window, box);
            }
        }
    }

    // The box's text as the window starts, but for the register's row number, which names the
    // first employee so that a replacement and a deletion act on a row.
    static QString plainTextOf(QWidget* window, QWidget* box) {
        if (windowName(window) == "orv::admin::TFormRAB" && box->objectName() == "Edit1") {
            return "1";
        }
        return textOf(box);
    }

    // The databases, the tables of orvbase with their definitions and checksums, and the users:
    // any change a statement could make. SHOW statements rather than information_schema
    // queries, whose temporary tables are costly when repeated thousands of times.
    std::map<std::string, std::string> fingerprint() {
        std::map<std::string, std::string> print;
        const auto joined = [this](const std::string& statement) {
            std::string names;
            for (const auto& row : rowsOf(db, statement)) {
                names += row.front() + " ";
            }
            return names;
        };
        print["databases"] = joined("SHOW DATABASES");
        std::string checksummed = "mysql.global_priv, mysql.db";
        for (const auto& row : rowsOf(db, "SHOW TABLES FROM orvbase")) {
            const std::string table = "orvbase." + row.front();
            checksummed += ", " + table;
            // The next row number is no part of what a table holds.
            static const QRegularExpression nextRowNumber(" AUTO_INCREMENT=\\d+");
            print[table + " definition"] =
                QString::fromStdString(rowsOf(db, "SHOW CREATE TABLE " + table).front().at(1))
                    .remove(nextRowNumber)
                    .toStdString();
        }
        for (const auto& row : rowsOf(db, "CHECKSUM TABLE " + checksummed)) {
            print[QString::fromStdString(row[0]).toLower().toStdString()] = row[1];
        }
        return print;
    }

    static std::set<std::string> differences(const std::map<std::string, std::string>& before,
                                             const std::map<std::string, std::string>& after) {
        std::set<std::string> changed;
        for (const auto& [key, value] : before) {
            const auto found = after.find(key);
            if (found == after.end() || found->second != value) {
                changed.insert(key);
            }
        }
        for (const auto& [key, value] : after) {
            if (!before.contains(key)) {
                changed.insert(key);
            }
        }
        return changed;
    }

    // Every window as it started, the employees as the fixture made them, both main windows
    // connected with their plain boxes, and the window's check boxes all on or all off.
    void reset(QWidget* window, bool checked) {
        for (const auto& [box, text] : plainTexts) {
            setTextOf(box, text);
        }
        // What the last press left is known already; nothing has changed since.
        if (!differences(pristine, lastSeen ? *lastSeen : fingerprint()).empty()) {
            test::mustExecute(db, "TRUNCATE TABLE worker");
            test::mustExecute(db, kWorkerRows);
            ASSERT_TRUE(differences(pristine, fingerprint()).empty())
                << "the fixture could not be restored";
        }
        lastSeen = pristine;
        control<QPushButton>(&reportProgram, "BitBtn3").click();
        // A board refresh still running would count among the next press's statements.
        EXPECT_TRUE(report::WaitForBoard(
            ownedWindow<report::TFormNOW>(&reportProgram, "FormNOW").feed()));
        control<QPushButton>(&adminProgram, "BitBtn3").click();
        for (QCheckBox* check : ownControls<QCheckBox>(window)) {
            check->setChecked(checked);
        }
        recorder.shown.clear();
    }

    Outcome press(QWidget* window, bool checked, QPushButton* button, QWidget* box,
                  const QString& typed) {
        reset(window, checked);
        Outcome outcome;
        // The fixture as it started, which reset() has just made sure of.
        const auto& before = pristine;
        log->clear();
        if (box) {
            setTextOf(box, typed);
        }
        button->click();
        // "Patch" builds its indexes in the background with its button disabled.
        while (!button->isEnabled()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The board reads on a thread of its own: what a press asked of it is its statements.
        EXPECT_TRUE(report::WaitForBoard(
            ownedWindow<report::TFormNOW>(&reportProgram, "FormNOW").feed()));
        outcome.statements = log->statements("thread_id <> " + ownThread);
        outcome.messages = recorder.texts();
        lastSeen = fingerprint();
        outcome.changed = differences(before, *lastSeen);
        return outcome;
    }

    // The sent statements must be the plain value's, or the first of them after telling the user.
    // Only the register's deletion may send nothing without a word, as it is described to do
    // when its row number holds no number at all.
    void expectSameStructure(const Outcome& plain, const Outcome& hostile, bool maySendNothing,
                             const std::string& where) {
        ASSERT_LE(hostile.statements.size(), plain.statements.size())
            << where << ": sent more than with a plain value";
        for (std::size_t i = 0; i < hostile.statements.size(); ++i) {
            ASSERT_EQ(shapeText(hostile.statements[i]), shapeText(plain.statements[i]))
                << where << ": statement " << i << " changed its structure:\n"
                << hostile.statements[i].substr(0, 400) << "\nwith a plain value:\n"
                << plain.statements[i].substr(0, 400);
        }
        if (hostile.statements.size() < plain.statements.size() &&
            !(maySendNothing && hostile.statements.empty())) {
            EXPECT_FALSE(hostile.messages.isEmpty())
                << where << ": stopped after " << hostile.statements.size() << " of "
                << plain.statements.size() << " statements without telling the user";
        }
    }

    // A message repeats at most a part of a long text, so that it fits the screen.
    static void expectReadableMessages(const Outcome& hostile, const std::string& where) {
        constexpr qsizetype kLongestMessage = 1000;
        for (const QString& message : hostile.messages) {
            EXPECT_LE(message.size(), kLongestMessage)
                << where << ": " << message.left(200).toStdString();
        }
    }

    static bool deletesSilently(QWidget* window, const QPushButton* button, const QWidget* box) {
        return windowName(window) == "orv::admin::TFormRAB" && button->objectName() == "BitBtn3" &&
               box->objectName() == "Edit1";
    }

    // Only what the plain value's statements write may change, and nothing when the user was
    // told of a problem.
    void expectOnlyTheWrittenTableChanged(const Outcome& plain, const Outcome& hostile,
                                          const std::string& where) {
        if (!hostile.messages.isEmpty()) {
            for (const std::string& change : hostile.changed) {
                ADD_FAILURE() << where << ": " << change
                              << " changed though the user was told of a problem";
            }
            return;
        }
        std::set<std::string> written;
        for (const std::string& statement : plain.statements) {
            if (const std::string table = writtenTable(statement); !table.empty()) {
                written.insert("orvbase." + table);
            }
        }
        for (const std::string& change : hostile.changed) {
            EXPECT_TRUE(written.contains(change)) << where << ": " << change << " changed";
        }
    }

    // After an addition or a replacement that went through, the row holds what was typed.
    void expectStoredAsTyped(const Outcome& plain, const Outcome& hostile, QWidget* box,
                             const QString& typed, const std::string& where) {
        if (!hostile.messages.isEmpty() || !hostile.changed.contains("orvbase.worker")) {
            return;
        }
        const auto stored = std::find_if(
            std::begin(kStoredBoxes), std::end(kStoredBoxes),
            [box](const StoredBox& s) { return box->objectName() == QLatin1String(s.box); });
        const bool added =
            std::any_of(plain.statements.begin(), plain.statements.end(),
                        [](const std::string& s) { return s.starts_with("INSERT"); });
        const bool replaced =
            std::any_of(plain.statements.begin(), plain.statements.end(),
                        [](const std::string& s) { return s.starts_with("UPDATE"); });
        if (stored == std::end(kStoredBoxes) || !(added || replaced)) {
            return;
        }
        const std::string row =
            added ? "DATA_ID > " + std::to_string(kWorkerRowCount) : std::string("DATA_ID = 1");
        const auto rows =
            rowsOf(db, std::string("SELECT ") + stored->column + " FROM worker WHERE " + row);
        ASSERT_EQ(rows.size(), 1u) << where;
        QString expected = stored->kept < 0 ? typed : typed.left(stored->kept);
        if (stored->text) {
            // A CHAR column gives its value back without trailing blanks.
            while (expected.endsWith(' ')) {
                expected.chop(1);
            }
        }
        EXPECT_EQ(cp1251::toQString(rows.front().front()).toStdString(), expected.toStdString())
            << where;
    }

    void summarize(const std::string& where, const Outcome& plain, const Outcome& hostile) {
        std::string line = where + ": ";
        if (!hostile.messages.isEmpty()) {
            QString message = hostile.messages.front().left(120);
            message.replace('\n', " / ").replace('\r', " / ");
            line += "told \"" + message.toStdString() + "\"";
        } else if (hostile.statements.size() == plain.statements.size()) {
            line += plain.statements.empty() ? "nothing sent, as with a plain value"
                                             : "sent as with a plain value";
        } else {
            line += "sent " + std::to_string(hostile.statements.size()) + " of " +
                    std::to_string(plain.statements.size()) + " statements";
        }
        summary.push_back(line);
    }

    std::optional<test::GlobalSqlMode> serverMode;
    MysqlConnection db;
    std::string ownThread;
    std::map<std::string, std::string> pristine;
    std::optional<std::map<std::string, std::string>> lastSeen;
    std::map<QWidget*, QString> plainTexts;
    std::vector<std::string> summary;

    MessageRecorder recorder;
    report::TForm1 reportProgram;
    admin::TForm1 adminProgram;
    patch::TFormNBS patchProgram;
    std::optional<test::GeneralLog> log;
};

TEST_P(HostileInput, NoTypedTextChangesAStatementOrReachesAnotherTable) {
    const std::vector<QWidget*> windows = windowsWithTextBoxes();
    // The walk must reach into each program, its report and register windows included.
    for (const char* expected :
         {"orv::report::TForm1", "orv::report::TFormRAP", "orv::report::TFormWORK",
          "orv::admin::TForm1", "orv::admin::TFormRAB", "orv::admin::TFormNBS",
          "orv::patch::TFormNBS"}) {
        EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [&](QWidget* w) {
            return windowName(w) == expected;
        })) << expected;
    }

    for (QWidget* window : windows) {
        const bool hasChecks = !ownControls<QCheckBox>(window).empty();
        for (const bool checked : {false, true}) {
            if ((checked && !hasChecks) || (!checked && hasChecks && !GetParam().checksOffToo)) {
                continue;
            }
            for (QPushButton* button : ownControls<QPushButton>(window)) {
                const Outcome plain = press(window, checked, button, nullptr, {});
                for (QWidget* box : textBoxesOf(window)) {
                    for (const HostileText& hostile : hostileTexts()) {
                        const std::string where =
                            describe(window, box, button, checked, hostile.name);
                        const Outcome outcome = press(window, checked, button, box, hostile.text);
                        expectSameStructure(plain, outcome, deletesSilently(window, button, box),
                                            where);
                        expectReadableMessages(outcome, where);
                        expectOnlyTheWrittenTableChanged(plain, outcome, where);
                        expectStoredAsTyped(plain, outcome, box, hostile.text, where);
                        summarize(where, plain, outcome);
                    }
                }
            }
        }
    }

    // What each hostile text produced under each server mode, for the record, when asked for.
    if (const QString file = qEnvironmentVariable("ORV_HOSTILE_SUMMARY"); !file.isEmpty()) {
        std::ofstream out(file.toStdString(), std::ios::app);
        for (const std::string& line : summary) {
            out << GetParam().name << ": " << line << "\n";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ServerModes, HostileInput, ::testing::ValuesIn(kServerModes),
                         [](const ::testing::TestParamInfo<ServerMode>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orv
