// What the three programs remember between runs: the host and user of the last connection that
// worked and the main window's size and place, never a password.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>
#include <memory>

#include "admin/Unit1.h"
#include "messages.h"
#include "patch/Unit3.h"
#include "report/Unit1.h"
#include "test_server.h"
#include "window_lookup.h"

namespace orv {
namespace {

// The user made for these tests; its password is the text that must be missing from every stored
// settings file, while the user name must be present.
constexpr const char* kUser = "orv_keeper";
constexpr const char* kPassword = "Kept-0ut-of-settings";

// One program under test: the application name that selects its own settings file, a factory that
// builds a fresh main window, and the object name of its connect button.
struct Program {
    const char* application;
    std::function<std::unique_ptr<QWidget>()> start;
    const char* connectButton;
    bool enterConnects;  // the upgrade runs only on its button
};

// Each test loops over these three; the patch window's connect button has a different name from
// the other two.
const Program kPrograms[] = {
    {"orv_report", [] { return std::make_unique<report::TForm1>(); }, "BitBtn3", true},
    {"orv_admin", [] { return std::make_unique<admin::TForm1>(); }, "BitBtn3", true},
    {"orv_patch", [] { return std::make_unique<patch::TFormNBS>(); }, "BitBtn1", false},
};

// The suite setup makes the database and a user with rights on orvbase only, so connecting with
// kUser works. The teardown drops that user and clears the application names so that later suites
// in this process do not open these settings files.
class RememberedSettings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::recreateOrvbaseWithTables();
        MysqlConnection root = test::connectAsRoot();
        // CREATE USER fails when the user already exists, so any earlier copy is dropped first.
        test::mustExecute(root, std::string("DROP USER IF EXISTS ") + kUser);
        test::mustExecute(
            root, std::string("CREATE USER ") + kUser + " IDENTIFIED BY '" + kPassword + "'");
        test::mustExecute(root, std::string("GRANT ALL ON orvbase.* TO ") + kUser);
    }
    static void TearDownTestSuite() {
        MysqlConnection root = test::connectAsRoot();
        test::mustExecute(root, std::string("DROP USER IF EXISTS ") + kUser);
        QCoreApplication::setOrganizationName({});
        QCoreApplication::setApplicationName({});
    }

    // Points QSettings at this program's file and empties it, so each program starts with nothing
    // stored. It must run before program.start(), because the second window below already shows
    // stored values without being shown itself.
    static void name(const Program& program) {
        QCoreApplication::setOrganizationName("orv");
        QCoreApplication::setApplicationName(program.application);
        QSettings().clear();
    }
    static void type(QWidget& window, const char* box, const QString& text) {
        control<QLineEdit>(&window, box).setText(text);
    }
    static QString text(QWidget& window, const char* box) {
        return control<QLineEdit>(&window, box).text();
    }

    MessageRecorder recorder;
};

// The inner scope destroys the first window before the second is built, so whatever it stores on
// close or destruction is on disk by then. The geometry is set after connecting, so the size must
// come from what the window stores later.
TEST_F(RememberedSettings, ASecondStartShowsTheHostUserAndPlaceButNoPassword) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.application);
        name(program);
        // Only the size is compared below.
        const QRect place(40, 50, 700, 450);
        {
            std::unique_ptr<QWidget> first = program.start();
            first->show();
            type(*first, "EditHOST", QString::fromLatin1(test::kHost.data()));
            type(*first, "EditU", kUser);
            type(*first, "EditP", kPassword);
            control<QPushButton>(first.get(), program.connectButton).click();
            first->setGeometry(place);
            first->close();
        }
        std::unique_ptr<QWidget> second = program.start();
        EXPECT_EQ(text(*second, "EditHOST"), QString::fromLatin1(test::kHost.data()));
        EXPECT_EQ(text(*second, "EditU"), kUser);
        EXPECT_EQ(text(*second, "EditP"), "");
        EXPECT_EQ(second->size(), place.size());

        // With the names set by name(), QSettings() opens the same file the program used; the
        // "/orv/" part comes from the organization name.
        const QString file = QSettings().fileName();
        EXPECT_TRUE(file.contains(QStringLiteral("/orv/"))) << file.toStdString();
        QFile stored(file);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray content = stored.readAll();
        // Finding the user shows that this is the file the program wrote, so the missing password
        // means something.
        EXPECT_TRUE(content.contains(kUser));
        EXPECT_FALSE(content.contains(kPassword));
    }
}

// After name() cleared the file, a connection that fails must store nothing, so the second window
// shows the default user "root".
TEST_F(RememberedSettings, AFailedConnectionIsNotRemembered) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.application);
        name(program);
        {
            std::unique_ptr<QWidget> first = program.start();
            type(*first, "EditHOST", QString::fromLatin1(test::kHost.data()));
            type(*first, "EditU", "nobody_here");
            control<QPushButton>(first.get(), program.connectButton).click();
        }
        std::unique_ptr<QWidget> second = program.start();
        EXPECT_EQ(text(*second, "EditU"), "root");
    }
}

// Only the host is typed, so the default user root is used; the test server's root has an empty
// password. Pressing Return in the password box must connect, and Edit1 then shows the connected
// text.
TEST_F(RememberedSettings, EnterInThePasswordBoxConnects) {
    for (const Program& program : kPrograms) {
        if (!program.enterConnects) {
            continue;
        }
        SCOPED_TRACE(program.application);
        name(program);
        std::unique_ptr<QWidget> window = program.start();
        type(*window, "EditHOST", QString::fromLatin1(test::kHost.data()));
        QTest::keyClick(&control<QLineEdit>(window.get(), "EditP"), Qt::Key_Return);
        EXPECT_EQ(text(*window, "Edit1"), QStringLiteral("Подключено"));
    }
}

}  // namespace
}  // namespace orv
