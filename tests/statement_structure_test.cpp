// The statement reader that the fuzz targets and the hostile input test judge statements with:
// it must see a value that broke out of its quotes or its number, and must not see one that did
// not, or those checks prove nothing.
#include <gtest/gtest.h>

#include <string>

#include "quoted_value.h"
#include "statement_structure.h"

namespace orv::fuzz {
namespace {

// Covers byte values 1 to 255. The zero byte is tested on its own by withNul.
std::string allBytes() {
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

std::string withNul() {
    // The explicit length 3 keeps the embedded NUL. Without it, construction from the literal
    // would stop at the NUL and give "a".
    return std::string("a\0b", 3);
}

TEST(StatementStructure, EscapedValuesKeepTheStructureAndReadBackAsTyped) {
    const std::string hostile[] = {
        "\"",
        "'",
        "ends with \\",
        "\\\"",
        "\" OR \"1\"=\"1",
        "' OR '1'='1",
        "1; DROP TABLE worker",
        "x\" -- ",
        "x\" # ",
        "x\" /* ",
        "\\%_",
        "line\nfeed\rreturn\x1a",
        withNul(),
        allBytes(),
        "",
    };
    // This statement is the reference structure. Each hostile value, once quoted, must give the
    // same structure, and its single string literal must read back exactly as typed, including the
    // empty value.
    const std::string plain = "SELECT * FROM worker WHERE TabNum=" + QuoteValue("1") + " AND ST=1";
    for (const std::string& value : hostile) {
        const std::string built =
            "SELECT * FROM worker WHERE TabNum=" + QuoteValue(value) + " AND ST=1";
        EXPECT_EQ(statementStructure(built), statementStructure(plain)) << built;
        EXPECT_EQ(stringLiterals(built), std::vector<std::string>{value}) << built;
    }
}

TEST(StatementStructure, ValuesThatLeaveTheirPlaceChangeIt) {
    struct Case {
        const char* plain;
        const char* injected;
    };
    // In each pair the injected text leaves its place: a closing quote, an escaped quote that
    // swallows the rest, an added operator or statement, a comment marker, a stray parenthesis, a
    // backtick name, letters after a number, or arithmetic.
    const Case cases[] = {
        {"WHERE TabNum=\"1\"", "WHERE TabNum=\"\" OR \"1\"=\"1\""},
        {"WHERE TabNum='1'", "WHERE TabNum='' OR '1'='1'"},
        {"WHERE TabNum=\"1\" AND ST=1", "WHERE TabNum=\"1\\\" AND ST=1"},
        {"WHERE ST=1", "WHERE ST=1 OR 1=1"},
        {"WHERE ST=1", "WHERE ST=1; DROP TABLE worker"},
        {"WHERE ST=1 AND Uch=2", "WHERE ST=1 -- AND Uch=2"},
        {"WHERE ST=1 AND Uch=2", "WHERE ST=1 # AND Uch=2"},
        {"WHERE ST=1 AND Uch=2", "WHERE ST=1 /* AND Uch=2 */"},
        {"WHERE ST=1", "WHERE ST=1)"},
        {"WHERE ST=1", "WHERE ST=`1`"},
        {"WHERE ST=1", "WHERE ST=1abc"},
        {"WHERE ST=1", "WHERE ST=1 - 1"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(statementStructure(c.injected), statementStructure(c.plain)) << c.injected;
    }
}

TEST(StatementStructure, SignedAndUnsignedNumbersAreOneLiteral) {
    // The sign, the exponent and the decimal point belong to the one number literal.
    const char* same[] = {"WHERE ST=-5", "WHERE ST=+5", "WHERE ST=2147483647", "WHERE ST=1.5e3"};
    for (const char* statement : same) {
        EXPECT_EQ(statementStructure(statement), statementStructure("WHERE ST=1")) << statement;
    }
    EXPECT_EQ(statementStructure("VALUES (-1, 2)"), statementStructure("VALUES (1, 2)"));
    // A minus right after an operator is read as the number's sign. By contrast, "1 - 1" above
    // counts as a changed structure.
    EXPECT_EQ(statementStructure("PROC < -80"), statementStructure("PROC < 80"));
}

}  // namespace
}  // namespace orv::fuzz
