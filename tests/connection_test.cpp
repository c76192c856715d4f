// The connection class against the test server: what callers rely on when they build
// statements, read rows and report failures.
#include <gtest/gtest.h>

#include <string>

#include "mysql_connection.h"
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
    auto sessions = [&] {
        std::optional<StoredResult> result =
            observer.query("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER='root'");
        EXPECT_TRUE(result && result->next()) << observer.errorText();
        return std::stoi(std::string(result->cell(0).value_or("-1")));
    };
    const int before = sessions();
    MysqlConnection connection;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(connection.connect(hostWithPort(), "root", "", "")) << connection.errorText();
    }
    EXPECT_EQ(sessions(), before + 1);
    connection.close();
    EXPECT_EQ(sessions(), before);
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

TEST(MysqlConnection, CommandsWithoutAConnectionFailWithoutCrashing) {
    MysqlConnection connection;
    EXPECT_FALSE(connection.execute("DO 1"));
    EXPECT_FALSE(connection.query("SELECT 1"));
    EXPECT_NE(connection.errorNumber(), 0u);
    EXPECT_EQ(connection.escape("a\"b"), "a\\\"b");
}

}  // namespace
}  // namespace orv
