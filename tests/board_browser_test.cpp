// The board's page in a real browser: Debian's headless Chromium, driven over WebDriver, against
// the board service in this process and the test server. A person with the key sees on it what
// the window "В шахте" shows, and sees it follow the station and the server without reloading;
// a person without the key gets nothing of it; the roll-call prints with everyone underground.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "UnitNOW.h"
#include "board_fixture.h"
#include "board_service.h"
#include "board_table_model.h"
#include "headless_browser.h"
#include "messages.h"
#include "paused_server.h"
#include "pdf_text.h"
#include "test_server.h"
#include "window_lookup.h"

namespace orv::board {
namespace {

using browser::HeadlessBrowser;

constexpr const char* kKey = "browser-test-key-0123456789";
// Not a measurement: long enough for a busy machine, a silent server's timeouts among it.
constexpr auto kGenerousWait = std::chrono::seconds(60);

using Texts = std::vector<std::string>;

// What a person reads off the board, the same from the page and from the window.
struct ShownBoard {
    std::string out;
    std::string late;
    Texts headers;
    std::vector<Texts> rows;
    Texts redLamps;  // the lamps of the rows that stand out in red
    Texts sections;

    bool operator==(const ShownBoard&) const = default;
    Texts column(std::size_t index) const {
        Texts cells;
        for (const Texts& row : rows) {
            cells.push_back(row.at(index));
        }
        return cells;
    }
};

void PrintTo(const ShownBoard& board, std::ostream* out) {
    const auto line = [out](const Texts& texts) {
        for (const std::string& text : texts) {
            *out << "[" << text << "] ";
        }
        *out << "\n";
    };
    *out << "\nout " << board.out << ", late " << board.late << "\n";
    line(board.headers);
    for (const Texts& row : board.rows) {
        line(row);
    }
    line(board.redLamps);
    line(board.sections);
}

// Read off the screen as a person reads it: the texts as drawn (none of what is hidden), a row
// red by its colour, the banner when it can be seen.
const QString kReadPage = QStringLiteral(R"JS(
const shown = (nodes) => [...nodes].filter((node) => node.checkVisibility());
const texts = (nodes) => shown(nodes).map((node) => node.innerText);
const rows = shown(document.querySelectorAll('#lamps tbody tr'));
const red = (row) => {
  const [r, g] = getComputedStyle(row.cells[1]).backgroundColor.match(/\d+/g).map(Number);
  return r - g > 30;
};
const banner = document.getElementById('banner');
return {
  out: document.getElementById('out').innerText,
  late: document.getElementById('late').innerText,
  updated: document.getElementById('updated').innerText,
  banner: banner.checkVisibility() ? banner.innerText : '',
  headers: texts(document.querySelectorAll('#lamps thead th')),
  rows: rows.map((row) => texts(row.cells)),
  red: rows.filter(red).map((row) => row.cells[1].innerText),
  sections: texts(document.querySelectorAll('#sections li')),
};
)JS");

Texts texts(const QJsonValue& array) {
    Texts result;
    for (const QJsonValue& value : array.toArray()) {
        result.push_back(value.toString().toStdString());
    }
    return result;
}

ShownBoard boardOnPage(const QJsonObject& page) {
    ShownBoard board{page.value("out").toString().toStdString(),
                     page.value("late").toString().toStdString(),
                     texts(page.value("headers")),
                     {},
                     texts(page.value("red")),
                     texts(page.value("sections"))};
    for (const QJsonValue& row : page.value("rows").toArray()) {
        board.rows.push_back(texts(row));
    }
    return board;
}

ShownBoard boardInWindow(report::TFormNOW& window) {
    const QAbstractItemModel& model = *control<QTableView>(&window, "LViewNOW").model();
    ShownBoard board;
    board.out = control<QLineEdit>(&window, "EditNOW").text().toStdString();
    board.late = control<QLineEdit>(&window, "EditLATE").text().toStdString();
    for (int column = 0; column < model.columnCount(); ++column) {
        board.headers.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        Texts& cells = board.rows.emplace_back();
        for (int column = 0; column < model.columnCount(); ++column) {
            cells.push_back(model.index(row, column).data().toString().toStdString());
        }
        if (model.index(row, 1).data(Qt::BackgroundRole) ==
            QVariant(report::BoardTableModel::standOutColor())) {
            board.redLamps.push_back(cells.at(1));
        }
    }
    const QListWidget& sections = control<QListWidget>(&window, "ListUCH");
    for (int row = 0; row < sections.count(); ++row) {
        board.sections.push_back(sections.item(row)->text().toStdString());
    }
    return board;
}

class BoardInBrowser : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { browser_.reset(); }

    void SetUp() override {
        // One browser for the cases: each starts from a page of its own. Its screen wide enough
        // for every column of the table to show.
        if (!browser_) {
            browser_ = std::make_unique<HeadlessBrowser>();
            const bool started =
                browser_->start() && browser_->emulateScreen(QSize(3840, 2160), 1, false);
            startError_ = started ? QString() : browser_->error();
        }
        ASSERT_TRUE(startError_.isEmpty()) << startError_.toStdString();
        db = test::recreateBoardDatabase();
        test::insertLampsOutNow(db);

        BoardServiceConfig config;
        config.port = test::serverPort();
        config.user = std::string(test::kUser);
        config.key = kKey;
        config.listenPort = 0;
        // The page follows the station within a second or so: the cases wait little.
        config.refreshSeconds = 1;
        service = std::make_unique<BoardService>(config);
        QString error;
        ASSERT_TRUE(service->start(error)) << error.toStdString();
        ASSERT_TRUE(report::WaitForBoard(service->feed()));
    }

    HeadlessBrowser& browser() { return *browser_; }
    std::string why() const { return browser_->error().toStdString(); }
    QString address(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(service->port()).arg(path);
    }

    // As a person opens the link with the key: once, the cookie carries it from then on. Done
    // once the first board is on the page.
    void openPage() {
        ASSERT_TRUE(browser().open(address(QStringLiteral("/?key=") + kKey))) << why();
        ASSERT_TRUE(browser().waitUntil(
            "return /^\\d+$/.test(document.getElementById('out').textContent)", kGenerousWait))
            << why();
    }
    QJsonObject page() {
        const std::optional<QJsonValue> read = browser().run(kReadPage);
        EXPECT_TRUE(read) << why();
        return read ? read->toObject() : QJsonObject();
    }
    bool waitForBanner(bool shown) {
        return browser().waitUntil(
            QStringLiteral("return document.getElementById('banner').checkVisibility() === %1")
                .arg(shown ? "true" : "false"),
            kGenerousWait);
    }

    MysqlConnection db;
    std::unique_ptr<BoardService> service;

  private:
    static inline std::unique_ptr<HeadlessBrowser> browser_;
    static inline QString startError_;
};

TEST_F(BoardInBrowser, ThePageShowsWhatTheWindowShows) {
    openPage();
    // The key left the address, and with it the history and the screen.
    EXPECT_EQ(browser().currentUrl().value_or("").toStdString(), address("/").toStdString());
    const QJsonObject shown = page();
    const ShownBoard onPage = boardOnPage(shown);
    EXPECT_EQ(onPage.out, "4");
    EXPECT_EQ(onPage.late, "2");
    EXPECT_EQ(onPage.column(1), (Texts{"0008", "0003", "0002", "0001"}));
    EXPECT_TRUE(onPage.column(2)[0].ends_with(" *")) << onPage.column(2)[0];
    EXPECT_FALSE(onPage.column(2)[1].ends_with("*"));
    EXPECT_EQ(onPage.column(3), (Texts{"72:00", "8:32", "8:29", "2:00"}));
    EXPECT_EQ(onPage.column(5), (Texts{"Сидоров", "", "Петров", "Иванов"}));
    EXPECT_EQ(onPage.redLamps, (Texts{"0008", "0003"}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Обновлено \\d\\d:\\d\\d:\\d\\d$"))
                    .match(shown.value("updated").toString())
                    .hasMatch())
        << shown.value("updated").toString().toStdString();
    EXPECT_EQ(shown.value("banner").toString(), "");

    MessageRecorder recorder;
    report::TForm1 form;
    control<QLineEdit>(&form, "EditHOST").setText(QString::fromLatin1(test::kHost.data()));
    control<QPushButton>(&form, "BitBtn3").click();
    ASSERT_TRUE(form.reportConnected()) << recorder.texts().join(" | ").toStdString();
    form.findChild<QAction*>("NOW")->trigger();
    auto& window = ownedWindow<report::TFormNOW>(&form, "FormNOW");
    ASSERT_TRUE(report::WaitForBoard(window.feed()));
    EXPECT_EQ(onPage, boardInWindow(window));
}

TEST_F(BoardInBrowser, ANewLampAppearsWithoutAReload) {
    openPage();
    // Gone with a reload, which would start a new document.
    ASSERT_TRUE(browser().run("window.sameDocument = true; return true")) << why();
    test::mustExecute(db, test::eventMinutesAgo(1, "0005", test::kLampTaken));
    ASSERT_TRUE(
        browser().waitUntil("return [...document.querySelectorAll('#lamps tbody tr')]"
                            ".some((row) => row.cells[1].textContent === '0005')",
                            kGenerousWait))
        << why();
    EXPECT_EQ(browser().run("return window.sameDocument === true"), QJsonValue(true));
    const ShownBoard onPage = boardOnPage(page());
    EXPECT_EQ(onPage.out, "5");
    EXPECT_EQ(onPage.rows.back(), (Texts{"5", "0005", onPage.rows.back().at(2), "0:01", "",
                                         "Сидоров", "Сидор", "Сидорович", "5", "1", "", "", ""}));
    EXPECT_EQ(onPage.sections, (Texts{"Участок 3: 2", "Участок 5: 2, задержались 1",
                                      "Участок не указан: 1, задержались 1"}));
}

// The database server's process stopped: connections stay open and nothing answers, as with a
// hung host or a cut cable. The page keeps its list and says since when, then recovers unasked.
TEST_F(BoardInBrowser, TheBannerShowsWhileTheServerIsSilent) {
    openPage();
    const Texts lamps = boardOnPage(page()).column(1);
    {
        MysqlConnection root = test::connectAsRoot();
        test::PausedServer paused(test::serverPid(root));
        ASSERT_TRUE(waitForBanner(true)) << why();
        const QJsonObject shown = page();
        const std::optional<report::BoardMoment> lostSince = service->feed().snapshot().lostSince;
        ASSERT_TRUE(lostSince);
        EXPECT_EQ(shown.value("banner").toString().toStdString(),
                  "Нет связи с сервером с " + report::BoardMomentTime(*lostSince));
        EXPECT_EQ(boardOnPage(shown).column(1), lamps);
    }
    ASSERT_TRUE(waitForBanner(false)) << why();
    EXPECT_EQ(boardOnPage(page()).column(1), lamps);
}

// Names of people and where they are: nothing of them without the key, whatever is asked.
TEST_F(BoardInBrowser, WithoutTheKeyTheAnswerHoldsNoneOfTheBoard) {
    ASSERT_TRUE(browser().deleteCookies()) << why();
    for (const QString path : {"/", "/rollcall", "/api/board", "/?key=wrong-key-0123456789"}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(browser().open(address(path))) << why();
        EXPECT_EQ(
            browser().run("return performance.getEntriesByType('navigation')[0].responseStatus"),
            QJsonValue(401));
        const QString source = browser().pageSource().value_or(QString());
        EXPECT_TRUE(source.contains("key")) << source.toStdString();
        for (const char* shown : {"Иванов", "Петров", "Сидоров", "Сидор", "0008", "0003"}) {
            EXPECT_FALSE(source.contains(QString::fromUtf8(shown))) << shown << " in\n"
                                                                    << source.toStdString();
        }
    }
}

TEST_F(BoardInBrowser, TheRollCallPrintsEveryoneUnderground) {
    openPage();
    // The page's own link, as a person follows it.
    ASSERT_TRUE(
        browser().run("document.querySelector('a[href=\"rollcall\"]').click(); "
                      "return true"))
        << why();
    ASSERT_TRUE(
        browser().waitUntil("return location.pathname === '/rollcall' && "
                            "document.readyState === 'complete'",
                            kGenerousWait))
        << why();
    const std::optional<QByteArray> pdf = browser().printToPdf();
    ASSERT_TRUE(pdf) << why();
    QTemporaryDir folder;
    QFile file(folder.filePath("rollcall.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*pdf);
    file.close();
    test::checkPdf(file.fileName());
    // In the order the browser wrote the texts: a name that wraps in its cell stays together.
    const QString printed =
        test::runTool("pdftotext", {"-raw", "-enc", "UTF-8", file.fileName(), "-"}).simplified();
    for (const char* expected :
         {"Перекличка: в шахте 4", "Иванов Иван Иванович", "Петров Пётр Петрович",
          "Сидоров Сидор Сидорович", "нет в списке сотрудников"}) {
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << " not in\n"
                                                                   << printed.toStdString();
    }
}

}  // namespace
}  // namespace orv::board
