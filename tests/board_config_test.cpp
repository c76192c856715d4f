// The service's settings file: what it accepts, and every fault named with its file and line, as
// the program itself reports it before it gives up with status 2.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "board_config.h"
#include "tls_pair.h"

namespace orv::board {
namespace {

// The access key written to the key file. The equality check in the first test shows that the
// newline SetUp adds after it is not part of the key. Its 20 characters also clear the
// 16-character minimum that short.key fails.
constexpr const char* kKey = "0123456789abcdef-KEY";

// Each test gets its own temporary folder holding the side files a settings file may name. read()
// then writes the settings file into the same folder, so relative names in it, such as password or
// tls.crt, point at these files.
class BoardConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        write("key", std::string(kKey) + "\n");
        // The password file ends its first line with CR LF and has a second line. The full-file
        // test expects only "secret one", without the CR, as the password.
        write("password", "secret one\r\nsecond line ignored\n");
        write("short.key", "tooshort\n");
        // odd.key has 16 characters before a semicolon. The fault list expects it refused with the
        // same "at least 16" message as the 8-character short.key.
        write("odd.key", "0123456789abcdef;drop\n");
        write("tls.crt", test::kTlsCertificate);
        write("tls.key", test::kTlsKey);
    }
    void write(const QString& name, const std::string& contents) {
        QFile file(folder.filePath(name));
        // ASSERT_TRUE inside a void helper only returns from the helper. The failure is still
        // recorded, but the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes go in as given, with no line end added or translated. The QFile closes when it
        // leaves scope, before anything reads the file.
        file.write(contents.data(), static_cast<qint64>(contents.size()));
    }
    ConfigOutcome read(const std::string& contents) {
        // Every call rewrites the same file and truncates the earlier contents, so one test can
        // read several settings files in turn.
        write("orv_board.conf", contents);
        return ReadBoardConfig(path());
    }
    QString path() const { return folder.filePath("orv_board.conf"); }

    QTemporaryDir folder;
};

TEST_F(BoardConfig, AFullFileAndTheDefaults) {
    // Spaces around '=', comments starting with '#' or ';', a blank line and an absolute key_file
    // path are all accepted in one file.
    const ConfigOutcome full = read(
        "# the lamp room's board\n"
        "[database]\n"
        "host = db.mine.local\n"
        "port=3307\n"
        "user=orvboard\n"
        "password_file=password\n"
        "\n"
        "[http]\n"
        "; open to the mine's network\n"
        "listen=0.0.0.0:9000\n"
        "key_file=" +
        folder.filePath("key").toStdString() +
        "\n"
        "tls_certificate=tls.crt\n"
        "tls_key=tls.key\n"
        "[board]\n"
        "refresh_seconds=10\n"
        "shift=07:15\n"
        "lookback_hours=48\n");
    ASSERT_TRUE(full.config) << full.error.toStdString();
    const BoardServiceConfig& config = *full.config;
    // The port is folded into the host text, giving "db.mine.local:3307".
    EXPECT_EQ(config.credentials().host, "db.mine.local:3307");
    EXPECT_EQ(config.credentials().user, "orvboard");
    EXPECT_EQ(config.credentials().password, "secret one");
    EXPECT_EQ(config.listenAddress, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(config.listenPort, 9000);
    EXPECT_EQ(config.key, kKey);
    EXPECT_TRUE(config.tls());
    EXPECT_EQ(config.refreshSeconds, 10);
    // 07:15 is read as 7 * 3600 + 15 * 60 = 26100 seconds.
    EXPECT_EQ(config.shiftSeconds, 7 * 3600 + 15 * 60);
    EXPECT_EQ(config.lookBackHours, 48);

    // The least a valid file needs is [http] with key_file; every other setting falls back to the
    // defaults checked below.
    const ConfigOutcome least = read("[http]\nkey_file=key\n");
    ASSERT_TRUE(least.config) << least.error.toStdString();
    // No port: the client library's own, which honours MYSQL_TCP_PORT.
    EXPECT_EQ(least.config->credentials().host, "127.0.0.1");
    EXPECT_EQ(least.config->credentials().password, "");
    EXPECT_EQ(least.config->listenAddress, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(least.config->listenPort, 8086);
    EXPECT_FALSE(least.config->tls());
    EXPECT_EQ(least.config->refreshSeconds, 30);
    // The default shift is 08:30, that is 30600 seconds.
    EXPECT_EQ(least.config->shiftSeconds, 8 * 3600 + 30 * 60);
    EXPECT_EQ(least.config->lookBackHours, 24);
}

struct BadFile {
    const char* what;
    std::string lines;  // after a first line "[http]\nkey_file=key\n" where `lines` allow
    int line;           // of the fault; 0 for the file as a whole
    const char* says;
};

TEST_F(BoardConfig, EachFaultNamesItsFileAndLine) {
    const std::string good = "[http]\nkey_file=key\n";  // lines 1 and 2
    const BadFile cases[] = {
        {"a word for seconds", good + "[board]\nrefresh_seconds=ten\n", 4, "refresh_seconds"},
        {"too frequent", good + "[board]\nrefresh_seconds=4\n", 4, "from 5 to 3600"},
        {"a signed number", good + "[board]\nrefresh_seconds=+30\n", 4, "refresh_seconds"},
        {"a shift of nothing", good + "[board]\nshift=00:00\n", 4, "shift"},
        {"a shift past midnight", good + "[board]\nshift=24:10\n", 4, "shift"},
        {"no look-back", good + "[board]\nlookback_hours=0\n", 4, "lookback_hours"},
        {"a port too high", "[database]\nport=70000\n" + good, 2, "port"},
        {"a host with a port", "[database]\nhost=db:3306\n" + good, 2, "host"},
        {"an empty user", "[database]\nuser=\n" + good, 2, "user"},
        {"no password file", "[database]\npassword_file=nowhere\n" + good, 2, "cannot read"},
        {"listen without a port", "[http]\nlisten=127.0.0.1\nkey_file=key\n", 2, "listen"},
        {"listen on a name", "[http]\nlisten=board.local:80\nkey_file=key\n", 2, "listen"},
        {"no key file", "[http]\nkey_file=missing.key\n", 2, "cannot read"},
        {"a short key", "[http]\nkey_file=short.key\n", 2, "at least 16"},
        {"a key a cookie cannot carry", "[http]\nkey_file=odd.key\n", 2, "at least 16"},
        {"an unknown key", good + "[board]\nrefresh=30\n", 4, "unknown key refresh"},
        {"a key of another section", good + "shift=08:30\n", 3, "unknown key shift in [http]"},
        {"an unknown section", good + "[web]\n", 3, "unknown section [web]"},
        {"a setting before any section", "refresh_seconds=30\n" + good, 1, "before any section"},
        {"not a setting", good + "listen 0.0.0.0:80\n", 3, "not a setting"},
        {"given twice", good + "key_file=key\n", 3, "given twice"},
        {"a certificate without its key", good + "tls_certificate=tls.crt\n", 3, "go together"},
        {"a certificate that is none", good + "tls_certificate=key\ntls_key=tls.key\n", 3,
         "no PEM certificate"},
        {"a key that is none", good + "tls_certificate=tls.crt\ntls_key=tls.crt\n", 4,
         "no unencrypted PEM"},
        {"no access key", "[board]\nshift=08:30\n", 0, "key_file is missing"},
    };
    // Every case rewrites the same orv_board.conf, so every error is expected to start with that
    // one path.
    for (const BadFile& bad : cases) {
        const ConfigOutcome outcome = read(bad.lines);
        EXPECT_FALSE(outcome.config) << bad.what;
        const QString place = bad.line ? QStringLiteral("%1:%2: ").arg(path()).arg(bad.line)
                                       : path() + QStringLiteral(": ");
        EXPECT_TRUE(outcome.error.startsWith(place))
            << bad.what << ": " << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(bad.says)))
            << bad.what << ": " << outcome.error.toStdString();
    }
}

// The program itself: a message on standard error and status 2, before it listens anywhere.
TEST_F(BoardConfig, TheProgramGivesUpWithStatusTwo) {
    // QCoreApplication keeps referring to argc and argv, so both are locals that outlive app, and
    // argv holds writable char arrays rather than literals.
    int argc = 1;
    char name[] = "board_config_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    write("bad.conf", "[http]\nkey_file=key\nlisten=0.0.0.0:99999\n");
    // The runs cover both spellings of --config, a settings file that does not exist, and an
    // unknown argument. Each run must end with status 2 and the text shown.
    const struct {
        QStringList arguments;
        QString says;
    } runs[] = {
        {{"--config", folder.filePath("bad.conf")}, folder.filePath("bad.conf") + ":3: listen"},
        {{"--config=" + folder.filePath("none.conf")},
         folder.filePath("none.conf") + ": cannot read"},
        {{"--port", "80"}, "unknown argument --port"},
    };
    for (const auto& run : runs) {
        QProcess program;
        program.start(QStringLiteral(ORV_BOARD_PROGRAM), run.arguments);
        // ASSERT ends the test if the program is still running after 30 seconds.
        ASSERT_TRUE(program.waitForFinished(30000));
        // NormalExit tells an exit with status 2 apart from a crash, whose exit code would carry
        // no status.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2) << run.arguments.join(' ').toStdString();
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(errors.contains(run.says)) << errors.toStdString();
        // Faults go to standard error only; standard output stays empty.
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }
}

}  // namespace
}  // namespace orv::board
