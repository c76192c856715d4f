// The creation texts against a real server: the columns they make, how the server resolves the
// names the programs use, and the keys and texts the station and the register rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cp1251_codec.h"
#include "expected_schema.h"
#include "schema.h"
#include "test_server.h"

namespace orv {
namespace {

// Writes each byte as two uppercase hex digits, high half first, which is the form the server's
// HEX() returns; for example, byte 0xD0 becomes "D0". Applied to a UTF-8 literal in this source,
// it gives the text that the server's UTF-8 conversion must match.
std::string upperHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

class SchemaTest : public ::testing::Test {
  protected:
    // Each test starts from a freshly recreated database, so rows and server-assigned identifiers
    // never carry over from another test.
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        db = test::connectAsRoot(schema::kDatabaseName);
    }

    // Returns the first column of the first row as text. A failed query or an empty result adds a
    // non-fatal failure and returns an empty string so the test goes on. An SQL NULL comes back as
    // the word "NULL".
    std::string singleValue(const std::string& statement) {
        std::optional<StoredResult> result = db.query(statement);
        if (!result || !result->next()) {
            ADD_FAILURE() << statement << " -> " << db.errorText();
            return {};
        }
        const Cell value = result->cell(0);
        return value ? std::string(*value) : std::string("NULL");
    }

    MysqlConnection db;
};

// The server's table list comes back sorted and comma-joined by GROUP_CONCAT. The expected names
// are lowered before sorting, since case changes the order, so the lists match only if the server
// reports the names in lower case.
TEST_F(SchemaTest, EveryTableHasExactlyTheListedColumnsInOrder) {
    const std::string tables = singleValue(
        "SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) "
        "FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'orvbase'");
    std::vector<std::string> expected = test::expectedTableNames();
    for (std::string& name : expected) {
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    }
    std::sort(expected.begin(), expected.end());
    std::string expectedList;
    for (const std::string& name : expected) {
        expectedList += (expectedList.empty() ? "" : ",") + name;
    }
    EXPECT_EQ(tables, expectedList);

    // Columns are checked with the names as listed, in their original case.
    for (const std::string& table : test::expectedTableNames()) {
        EXPECT_EQ(test::describeColumns(db, table), test::expectedColumns(table))
            << "table " << table;
    }
}

TEST_F(SchemaTest, NamesInAnyLetterCaseReachTheTables) {
    // An empty table counts "0". A name the server cannot resolve fails the query, and singleValue
    // reports that failure.
    for (const char* table : {"accumdis", "battdisrep", "battall", "WORKER", "EVENT", "Worker"}) {
        EXPECT_EQ(singleValue(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
    }
}

TEST_F(SchemaTest, OnlyTheFiveLampTablesRefuseASecondRowForTheSameLamp) {
    struct Case {
        const char* table;
        bool refusesDuplicate;
    };
    const Case cases[] = {{"BattDISREP", true}, {"BATTCHREP", true}, {"BATTPARM", true},
                          {"SMENABATT", true},  {"BattALL", true},   {"worker", false},
                          {"AccumDIS", false},  {"event", false}};
    for (const Case& c : cases) {
        const std::string insert =
            std::string("INSERT INTO ") + c.table + " (TabNum) VALUES (\"0042\")";
        // The same TabNum is inserted twice. The first insert must succeed everywhere because the
        // tables start empty. Only the second is refused, and only where a key covers TabNum. 1062
        // is the server's duplicate-entry error.
        ASSERT_TRUE(db.execute(insert)) << c.table << ": " << db.errorText();
        const bool accepted = db.execute(insert);
        EXPECT_EQ(!accepted, c.refusesDuplicate) << c.table;
        if (c.refusesDuplicate) {
            EXPECT_EQ(db.errorNumber(), 1062u) << c.table << ": " << db.errorText();
        }
    }
}

TEST_F(SchemaTest, IdentifiersAreAssignedByTheServer) {
    // No DATA_ID is given, so the server numbers the rows itself, separately for each table: event
    // gets 1 and 2, worker gets 1.
    test::mustExecute(db, "INSERT INTO event (TabNum) VALUES (\"1\"), (\"2\")");
    test::mustExecute(db, "INSERT INTO worker (TabNum) VALUES (\"1\")");
    EXPECT_EQ(singleValue("SELECT GROUP_CONCAT(DATA_ID ORDER BY DATA_ID) FROM event"), "1,2");
    EXPECT_EQ(singleValue("SELECT DATA_ID FROM worker"), "1");
}

TEST_F(SchemaTest, WindowsCyrillicBytesComeBackByteForByte) {
    std::string everyUpperByte;
    // Every byte from 0x80 to 0xFF, the range where Windows Cyrillic differs from ASCII, must
    // survive storage in COMMENT unchanged.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        everyUpperByte += static_cast<char>(byte);
    }
    // The surname is stored as Windows Cyrillic bytes, not UTF-8.
    const std::string surname = *cp1251::fromUtf8("Щукин-Ёлкин №5");
    test::mustExecute(db, "INSERT INTO worker (Famile, COMMENT) VALUES (\"" + db.escape(surname) +
                              "\", \"" + db.escape(everyUpperByte) + "\")");

    std::optional<StoredResult> result = db.query("SELECT Famile, COMMENT FROM worker");
    ASSERT_TRUE(result && result->next()) << db.errorText();
    EXPECT_EQ(result->cell(0), std::optional<std::string_view>(surname));
    EXPECT_EQ(result->cell(1), std::optional<std::string_view>(everyUpperByte));

    // The server must hold Cyrillic letters, not bytes it took for another alphabet: read as
    // UTF-8 on the server side the surname is the one typed.
    EXPECT_EQ(singleValue("SELECT HEX(CONVERT(Famile USING utf8mb4)) FROM worker"),
              upperHex("Щукин-Ёлкин №5"));
}

}  // namespace
}  // namespace orv
