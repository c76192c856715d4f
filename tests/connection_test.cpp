// The connection class against the test server: what callers rely on when they build
// statements, read rows and report failures.
#include <gtest/gtest.h>

#include <QThread>

#include <functional>
#include <string>

#include "cp1251_codec.h"
#include "fault_socket.h"
#include "mysql_connection.h"
#include "quoted_value.h"
#include "schema.h"
#include "session_mode.h"
#include "test_server.h"

namespace orv {
namespace {

std::string hostWithPort() {
    return std::string(test::kHost) + ":" + std::to_string(test::serverPort());
}

TEST(HostAndPort, TypedHostsSplitIntoHostAndPort) {
    struct Case {
        const char* typed;
        const char* host;
        unsigned port;
    };
    const Case cases[] = {
        {"localhost", "localhost", 0},
        {"127.0.0.1:3316", "127.0.0.1", 3316},
        {"db.example:1", "db.example", 1},
        {"host:", "host:", 0},
        {"host:abc", "host:abc", 0},
        {"host:70000", "host:70000", 0},
        {"::1", "::1", 0},
        {"", "", 0},
        {"host:33 06", "host:33 06", 0},
    };
    for (const Case& c : cases) {
        const HostAndPort split = splitHostAndPort(c.typed);
        EXPECT_EQ(split.host, c.host) << c.typed;
        EXPECT_EQ(split.port, c.port) << c.typed;
    }
}

TEST(MysqlConnection, PortZeroFollowsTheEnvironmentAndATypedPortWins) {
    MysqlConnection connection;
    EXPECT_TRUE(connection.connect("127.0.0.1", "root", "", "")) << connection.errorText();
    EXPECT_TRUE(connection.connect(hostWithPort(), "root", "", "")) << connection.errorText();
    // A typed port where nothing listens must fail even though the environment names a good one.
    EXPECT_FALSE(connection.connect("127.0.0.1:1", "root", "", ""));
    EXPECT_EQ(connection.errorNumber(), 2002u) << connection.errorText();
    EXPECT_FALSE(connection.isOpen());
}

TEST(MysqlConnection, FailedConnectionsKeepTheClientLibrarysReason) {
    struct Case {
        const char* user;
        const char* password;
        const char* database;
        unsigned error;
    };
    const Case cases[] = {
        {"root", "wrong", "", 1045},  // access denied
        {"nobody", "", "", 1045},     // unknown user
        {"root", "", "no_such_database", 1049},
    };
    for (const Case& c : cases) {
        MysqlConnection connection;
        EXPECT_FALSE(connection.connect(hostWithPort(), c.user, c.password, c.database));
        EXPECT_EQ(connection.errorNumber(), c.error) << connection.errorText();
        EXPECT_FALSE(connection.errorText().empty());
        EXPECT_FALSE(connection.isOpen());
    }
}

TEST(MysqlConnection, ReconnectingClosesTheConnectionItReplaces) {
    MysqlConnection observer = test::connectAsRoot();
    // The server ends a closed session a moment after the client leaves: wait for it to go.
    auto sessionEnds = [&](const std::string& id) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::optional<StoredResult> result = observer.query(
                "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id);
            if (result && result->next() &&
                result->cell(0) == std::optional<std::string_view>("0")) {
                return true;
            }
            QThread::msleep(10);
        }
        return false;
    };
    auto sessionId = [](MysqlConnection& connection) {
        std::optional<StoredResult> result = connection.query("SELECT CONNECTION_ID()");
        EXPECT_TRUE(result && result->next()) << connection.errorText();
        return std::string(result->cell(0).value_or("0"));
    };
    MysqlConnection connection;
    ASSERT_TRUE(connection.connect(hostWithPort(), "root", "", "")) << connection.errorText();
    const std::string first = sessionId(connection);
    ASSERT_TRUE(connection.connect(hostWithPort(), "root", "", "")) << connection.errorText();
    const std::string second = sessionId(connection);
    EXPECT_NE(first, second);
    EXPECT_TRUE(sessionEnds(first)) << "the replaced session " << first << " stays open";
    connection.close();
    EXPECT_TRUE(sessionEnds(second)) << "the closed session " << second << " stays open";
}

TEST(MysqlConnection, NullIsDistinctFromTheEmptyText) {
    MysqlConnection connection = test::connectAsRoot();
    std::optional<StoredResult> result = connection.query("SELECT NULL, '', 'x', 5");
    ASSERT_TRUE(result && result->next()) << connection.errorText();
    EXPECT_EQ(result->fieldCount(), 4u);
    EXPECT_EQ(result->cell(0), std::nullopt);
    EXPECT_EQ(result->cell(1), std::optional<std::string_view>(""));
    EXPECT_EQ(result->cell(2), std::optional<std::string_view>("x"));
    EXPECT_EQ(result->cell(3), std::optional<std::string_view>("5"));
    EXPECT_EQ(result->cell(9), std::nullopt);
    EXPECT_FALSE(result->next());
}

TEST(MysqlConnection, EscapedValuesStayOneValueBetweenDoubleQuotes) {
    MysqlConnection connection = test::connectAsRoot();
    const std::string hostile[] = {
        "\"",
        "'",
        "\\",
        "end\\",
        "x\" OR \"1\"=\"1",
        "1; DROP TABLE worker",
        std::string("nul\0byte", 8),
        "\r\n\x1A",
        "\xC0\xFF\xB9\x98\x5C",  // Cyrillic bytes next to a backslash
    };
    for (const std::string& value : hostile) {
        std::optional<StoredResult> result =
            connection.query("SELECT \"" + connection.escape(value) + "\"");
        ASSERT_TRUE(result && result->next()) << connection.errorText();
        EXPECT_EQ(result->cell(0), std::optional<std::string_view>(value));
        EXPECT_FALSE(result->next());
    }
}

TEST(SessionMode, QuotingModesGoStrictModeComesAndTheRestStays) {
    const std::pair<const char*, const char*> cases[] = {
        {"STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_"
         "SUBSTITUTION",
         "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_"
         "SUBSTITUTION"},
        {"", "STRICT_TRANS_TABLES"},
        {"NO_BACKSLASH_ESCAPES", "STRICT_TRANS_TABLES"},
        {"ANSI_QUOTES,STRICT_ALL_TABLES", "STRICT_ALL_TABLES"},
        // A combined mode would set ANSI_QUOTES again; what it brought besides stays.
        {"REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI",
         "STRICT_TRANS_TABLES,REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE"},
        {"PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ORACLE,NO_KEY_OPTIONS",
         "STRICT_TRANS_TABLES,PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS"},
        {"TRADITIONAL,STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES", "TRADITIONAL,STRICT_TRANS_TABLES"},
        {",,ANSI_QUOTES,", "STRICT_TRANS_TABLES"},
    };
    for (const auto& [server, safe] : cases) {
        EXPECT_EQ(SafeSessionMode(server), safe) << server;
    }
}

TEST(SessionMode, OneStatementSetsWhatTheSessionLacks) {
    const std::optional<std::string> cp1251 = "cp1251";
    const std::array<std::optional<std::string>, 3> ours = {cp1251, cp1251, cp1251};
    const std::pair<SessionSettings, const char*> cases[] = {
        {{"STRICT_TRANS_TABLES", ours}, ""},
        {{"STRICT_TRANS_TABLES", {"gbk", "gbk", "gbk"}}, "SET NAMES cp1251"},
        {{"STRICT_TRANS_TABLES", {cp1251, cp1251, std::nullopt}}, "SET NAMES cp1251"},
        {{"STRICT_TRANS_TABLES", {cp1251, "utf8mb4", cp1251}}, "SET NAMES cp1251"},
        {{"ANSI_QUOTES", ours}, "SET SESSION sql_mode='STRICT_TRANS_TABLES'"},
        {{"NO_BACKSLASH_ESCAPES", {"koi8r", cp1251, cp1251}},
         "SET NAMES cp1251, SESSION sql_mode='STRICT_TRANS_TABLES'"},
        // No quote of a mode name reaches the statement.
        {{"X'; DROP", ours}, "SET SESSION sql_mode='STRICT_TRANS_TABLES,XDROP'"},
    };
    for (const auto& [settings, statement] : cases) {
        EXPECT_EQ(SafeSessionStatement(settings), statement) << settings.sqlMode;
    }
}

// Whatever sql_mode the server gives new sessions, ours read our statements as we build them:
// the first session and one opened again after a loss.
TEST(MysqlConnection, EverySessionReadsValuesAsEscapedAndRefusesWhatDoesNotFit) {
    const std::pair<const char*, test::GlobalSqlMode::Change> modes[] = {
        {"NO_BACKSLASH_ESCAPES", test::GlobalSqlMode::Change::Add},
        {"ANSI_QUOTES", test::GlobalSqlMode::Change::Add},
        {"ANSI,NO_BACKSLASH_ESCAPES", test::GlobalSqlMode::Change::Replace},
        {"", test::GlobalSqlMode::Change::Replace},
    };
    const std::string hostile[] = {"x\" OR \"1\"=\"1", "\\\"", "end\\", "'\"'"};
    test::recreateEmptyOrvbase();
    MysqlConnection observer = test::connectAsRoot();
    for (const auto& [mode, change] : modes) {
        SCOPED_TRACE(mode);
        test::GlobalSqlMode serverMode(mode, change);
        MysqlConnection connection = test::connectAsRoot(schema::kDatabaseName);
        test::mustExecute(connection, "CREATE TABLE fits (c CHAR(5))");
        for (int session = 0; session < 2; ++session) {
            const std::string sessionMode =
                test::rowsOf(connection, "SELECT @@SESSION.sql_mode").front().front();
            EXPECT_EQ(sessionMode.find("ANSI_QUOTES"), std::string::npos) << sessionMode;
            EXPECT_EQ(sessionMode.find("NO_BACKSLASH_ESCAPES"), std::string::npos) << sessionMode;
            EXPECT_NE(sessionMode.find("STRICT_"), std::string::npos) << sessionMode;
            for (const std::string& value : hostile) {
                EXPECT_EQ(test::rowsOf(connection, "SELECT \"" + connection.escape(value) + "\""),
                          std::vector<std::vector<std::string>>{{value}});
            }
            EXPECT_FALSE(connection.execute("INSERT INTO fits VALUES (\"123456\")"));
            EXPECT_EQ(connection.errorNumber(), 1406u) << connection.errorText();

            const std::string id =
                test::rowsOf(connection, "SELECT CONNECTION_ID()").front().front();
            test::mustExecute(observer, "KILL CONNECTION " + id);
            ASSERT_TRUE(test::connectionEnded(observer, id));
        }
        test::mustExecute(observer, "DROP TABLE orvbase.fits");
    }
}

// A server may give every new session a character set of its own (init_connect, which runs for
// each user without SUPER, as the office's users are). Our texts are Windows-1251 and escaped for
// it: under another set Cyrillic is garbled or refused, and under a multibyte one such as gbk the
// byte before an escaping backslash can take it as the second byte of a character, so that the
// quote it escaped ends the value. The first session and one opened again after a loss.
TEST(MysqlConnection, EverySessionSpeaksWindows1251WhateverTheServerGivesNewSessions) {
    const char* const initConnects[] = {
        "SET NAMES gbk",
        "SET NAMES utf8mb4",
        "SET character_set_results = koi8r",
    };
    const std::string surname = cp1251::fromUtf8("Щербаков-Ёлкин").value();
    // "ї" is 0xBF, which gbk reads together with the backslash that escapes the quote.
    const std::string hostileLampNumber = cp1251::fromUtf8("ї\" + 0 OR 1=1 -- ").value();
    test::recreateOrvbaseWithTables();
    MysqlConnection observer = test::connectAsRoot(schema::kDatabaseName);
    test::mustExecute(observer,
                      "INSERT INTO worker (TabNum, Famile) VALUES (\"1\", \"a\"), "
                      "(\"2\", \"b\"), (\"3\", \"c\")");
    const test::ServerUser clerk("orv_clerk", "clerk-password",
                                 "SELECT, INSERT, DELETE ON orvbase.*");
    for (const char* initConnect : initConnects) {
        SCOPED_TRACE(initConnect);
        const test::GlobalVariable serverSets("init_connect", initConnect);
        MysqlConnection connection = clerk.connect(schema::kDatabaseName);
        for (int session = 0; session < 2; ++session) {
            SCOPED_TRACE(session == 0 ? "first session" : "session opened again");
            EXPECT_EQ(test::rowsOf(connection,
                                   "SELECT @@character_set_client, "
                                   "@@character_set_connection, @@character_set_results"),
                      (std::vector<std::vector<std::string>>{{"cp1251", "cp1251", "cp1251"}}));
            EXPECT_EQ(test::rowsOf(connection, "SELECT COUNT(*) FROM worker WHERE TabNum=" +
                                                   QuoteValue(hostileLampNumber,
                                                              [&](std::string_view value) {
                                                                  return connection.escape(value);
                                                              })),
                      std::vector<std::vector<std::string>>{{"0"}});
            test::mustExecute(connection, "INSERT INTO worker (TabNum, Famile) VALUES (\"4\", " +
                                              QuoteValue(surname) + ")");
            const std::string stored = "SELECT Famile FROM worker WHERE TabNum=\"4\"";
            EXPECT_EQ(test::rowsOf(connection, stored),
                      std::vector<std::vector<std::string>>{{surname}});
            EXPECT_EQ(test::rowsOf(observer, stored),
                      std::vector<std::vector<std::string>>{{surname}});
            test::mustExecute(connection, "DELETE FROM worker WHERE TabNum=\"4\"");

            const std::string id =
                test::rowsOf(connection, "SELECT CONNECTION_ID()").front().front();
            test::mustExecute(observer, "KILL CONNECTION " + id);
            ASSERT_TRUE(test::connectionEnded(observer, id));
        }
    }
}

TEST(MysqlConnection, EscapingWithoutAConnectionMatchesTheConnectionsOwn) {
    std::string everyByte;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    MysqlConnection connection = test::connectAsRoot();
    EXPECT_EQ(escapeForQuotes(everyByte), connection.escape(everyByte));
    std::optional<StoredResult> result =
        connection.query("SELECT \"" + escapeForQuotes(everyByte) + "\"");
    ASSERT_TRUE(result && result->next()) << connection.errorText();
    EXPECT_EQ(result->cell(0), std::optional<std::string_view>(everyByte));
}

TEST(MysqlConnection, ErrorsCarryTheServersNumberAndTextAndClearOnSuccess) {
    MysqlConnection connection = test::connectAsRoot();
    EXPECT_FALSE(connection.query("SELEC 1"));
    EXPECT_EQ(connection.errorNumber(), 1064u);
    EXPECT_NE(connection.errorText().find("SQL syntax"), std::string::npos);

    EXPECT_FALSE(connection.execute("SELECT * FROM mysql.no_such_table"));
    EXPECT_EQ(connection.errorNumber(), 1146u);

    EXPECT_TRUE(connection.execute("DO 1"));
    EXPECT_EQ(connection.errorNumber(), 0u);
    EXPECT_EQ(connection.errorText(), "");
    // A statement without a result set is no error.
    EXPECT_FALSE(connection.query("DO 1"));
    EXPECT_EQ(connection.errorNumber(), 0u);
}

// Reads sent together, in one text or one after another: each result in its order, or nothing
// with the failing statement's error, and the connection ready for the next statement either way.
TEST(MysqlConnection, ReadsSentTogetherComeInOrderAndAFailureLeavesTheConnectionReady) {
    const auto texts = [](StoredResult& result) {
        std::vector<std::string> cells;
        while (result.next()) {
            cells.emplace_back(result.cell(0).value_or("NULL"));
        }
        return cells;
    };
    for (const bool batches : {true, false}) {
        SCOPED_TRACE(batches ? "in one text" : "one after another");
        MysqlConnection connection;
        connection.setBatches(batches);
        ASSERT_TRUE(
            connection.connect(std::string(test::kHost) + ":" + std::to_string(test::serverPort()),
                               test::kUser, "", "mysql"))
            << connection.errorText();
        std::optional<std::vector<StoredResult>> results = connection.queryAll(
            {"SELECT 'a'", "SELECT seq FROM seq_1_to_3", "SELECT NULL FROM seq_1_to_3 WHERE 0"});
        ASSERT_TRUE(results) << connection.errorText();
        ASSERT_EQ(results->size(), 3u);
        EXPECT_EQ(texts((*results)[0]), (std::vector<std::string>{"a"}));
        EXPECT_EQ(texts((*results)[1]), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_TRUE(texts((*results)[2]).empty());

        const struct {
            const char* name;
            std::vector<std::string> statements;
            unsigned error;
        } failures[] = {
            {"a missing table second",
             {"SELECT 1", "SELECT * FROM no_such_table", "SELECT 3"},
             1146},
            {"a syntax error first", {"SELEC 1", "SELECT 2"}, 1064},
            {"a statement without rows", {"SELECT 1", "DO 2"}, 2014},
        };
        for (const auto& failure : failures) {
            EXPECT_FALSE(connection.queryAll(failure.statements)) << failure.name;
            EXPECT_EQ(connection.errorNumber(), failure.error)
                << failure.name << ": " << connection.errorText();
            std::optional<std::vector<StoredResult>> next = connection.queryAll({"SELECT 'b'"});
            ASSERT_TRUE(next) << failure.name << ": " << connection.errorText();
            EXPECT_EQ(texts(next->front()), (std::vector<std::string>{"b"})) << failure.name;
        }
    }
}

TEST(MysqlConnection, CommandsWithoutAConnectionFailWithoutCrashing) {
    MysqlConnection connection;
    EXPECT_FALSE(connection.execute("DO 1"));
    EXPECT_FALSE(connection.query("SELECT 1"));
    EXPECT_NE(connection.errorNumber(), 0u);
    EXPECT_EQ(connection.escape("a\"b"), "a\\\"b");
}

TEST(MysqlConnection, AHostThatAcceptsAndNeverAnswersFailsInsteadOfWaiting) {
    test::SilentServer silent;
    MysqlConnection connection;
    EXPECT_FALSE(connection.connect("127.0.0.1:" + std::to_string(silent.port()), "root", "", ""));
    EXPECT_EQ(connection.errorNumber(), 2013u) << connection.errorText();
    EXPECT_FALSE(connection.isOpen());
}

// Rows still coming wait on the socket like a server that hung up: they must not be taken for
// one, or the connection would be replaced under the result that reads them.
TEST(MysqlConnection, AStatementWhileRowsAreStillComingIsRefusedAndTheRowsStayReadable) {
    MysqlConnection connection = test::connectAsRoot("mysql");
    std::optional<StoredResult> rows =
        connection.query("SELECT seq FROM seq_1_to_100000", ResultRows::Streamed);
    ASSERT_TRUE(rows && rows->next()) << connection.errorText();
    EXPECT_FALSE(connection.query("SELECT 1"));
    EXPECT_EQ(connection.errorNumber(), 2014u) << connection.errorText();
    std::size_t read = 1;
    while (rows->next()) {
        ++read;
    }
    EXPECT_EQ(read, 100000u);
}

// ---------------------------------------------------------------------------------------------
// A connection the server closed while it was idle, or that broke while the server's answer was
// on its way: a read goes again on a new connection, a change never runs twice, and a
// transaction's loss is told before anything runs outside it.

enum class Loss { ClosedWhileIdle, BrokenDuringTheAnswer };

class LostConnection : public ::testing::TestWithParam<Loss> {
  protected:
    void SetUp() override {
        test::recreateEmptyOrvbase();
        observer = test::connectAsRoot(schema::kDatabaseName);
        test::mustExecute(observer, "CREATE TABLE counted (n INT)");
        // Through the proxy only when it is to break the connection, so that a killed session is
        // seen closed by the client the moment the server has ended it.
        port = GetParam() == Loss::BrokenDuringTheAnswer ? proxy.port() : test::serverPort();
        ASSERT_TRUE(connection.connect("127.0.0.1:" + std::to_string(port), "root", "",
                                       schema::kDatabaseName))
            << connection.errorText();
    }

    std::string rowCount() {
        return test::rowsOf(observer, "SELECT COUNT(*) FROM counted").front().front();
    }

    // Loses the connection as the parameter says; a lost answer is the answer to `statement`,
    // which reports whether it succeeded.
    bool loseWith(const std::function<bool()>& statement) {
        if (GetParam() == Loss::BrokenDuringTheAnswer) {
            proxy.breakAfterNextAnswer();
            return statement();
        }
        const std::string id = test::rowsOf(connection, "SELECT CONNECTION_ID()").front().front();
        test::mustExecute(observer, "KILL CONNECTION " + id);
        EXPECT_TRUE(test::connectionEnded(observer, id));
        return statement();
    }

    MysqlConnection observer;
    test::BreakingProxy proxy{test::serverPort()};
    unsigned port = 0;
    MysqlConnection connection;
};

TEST_P(LostConnection, AReadGoesAgainOnANewConnectionToTheSameDatabase) {
    std::optional<StoredResult> result;
    EXPECT_TRUE(loseWith([&] {
        result = connection.query("SELECT DATABASE(), 7");
        return result.has_value();
    })) << connection.errorNumber()
        << " " << connection.errorText();
    ASSERT_TRUE(result && result->next());
    EXPECT_EQ(result->cell(0), std::optional<std::string_view>("orvbase"));
    EXPECT_EQ(result->cell(1), std::optional<std::string_view>("7"));
    EXPECT_EQ(connection.errorNumber(), 0u);
}

TEST_P(LostConnection, ReadsSentInOneTextGoAgainTogetherOnANewConnection) {
    connection.setBatches(true);
    ASSERT_TRUE(
        connection.connect("127.0.0.1:" + std::to_string(port), "root", "", schema::kDatabaseName))
        << connection.errorText();
    std::optional<std::vector<StoredResult>> results;
    EXPECT_TRUE(loseWith([&] {
        results = connection.queryAll({"SELECT DATABASE()", "SELECT 7"});
        return results.has_value();
    })) << connection.errorNumber()
        << " " << connection.errorText();
    ASSERT_TRUE(results && results->size() == 2u);
    ASSERT_TRUE(results->front().next() && results->back().next());
    EXPECT_EQ(results->front().cell(0), std::optional<std::string_view>("orvbase"));
    EXPECT_EQ(results->back().cell(0), std::optional<std::string_view>("7"));
}

TEST_P(LostConnection, AChangeRunsOnceAndTheNextOneWorks) {
    const bool done =
        loseWith([&] { return connection.execute("INSERT INTO counted VALUES (1)"); });
    if (GetParam() == Loss::BrokenDuringTheAnswer) {
        // The server did it, the answer never came: told, not done again.
        EXPECT_FALSE(done);
        EXPECT_TRUE(connection.errorNumber() == 2006 || connection.errorNumber() == 2013)
            << connection.errorNumber() << " " << connection.errorText();
        EXPECT_FALSE(connection.errorText().empty());
    } else {
        // Nothing had been sent on the closed connection: the change went on a new one.
        EXPECT_TRUE(done) << connection.errorNumber() << " " << connection.errorText();
    }
    EXPECT_EQ(rowCount(), "1");
    EXPECT_TRUE(connection.execute("INSERT INTO counted VALUES (2)")) << connection.errorText();
    EXPECT_EQ(rowCount(), "2");
}

TEST_P(LostConnection, ALostTransactionIsToldBeforeAnythingRunsOutsideIt) {
    ASSERT_TRUE(connection.execute("START TRANSACTION"));
    ASSERT_TRUE(connection.execute("INSERT INTO counted VALUES (1)"));
    EXPECT_FALSE(loseWith([&] { return connection.execute("INSERT INTO counted VALUES (2)"); }));
    EXPECT_TRUE(connection.errorNumber() == 2006 || connection.errorNumber() == 2013)
        << connection.errorNumber() << " " << connection.errorText();
    // The server dropped the transaction with its connection.
    EXPECT_EQ(rowCount(), "0");
    // Told once; what follows runs on a new connection.
    EXPECT_TRUE(connection.execute("INSERT INTO counted VALUES (3)")) << connection.errorText();
    EXPECT_EQ(rowCount(), "1");
}

INSTANTIATE_TEST_SUITE_P(BothWays, LostConnection,
                         ::testing::Values(Loss::ClosedWhileIdle, Loss::BrokenDuringTheAnswer));

}  // namespace
}  // namespace orv
