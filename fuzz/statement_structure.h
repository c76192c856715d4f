#pragma once

#include <string>
#include <string_view>
#include <vector>

// A statement read the way the MySQL server reads it (default sql_mode: double quotes delimit
// strings, backslash escapes inside them), so that two statements can be compared by their
// structure: which words, operators and kinds of literal appear in which order. A typed value
// that broke out of its quotes shows up as a different structure.
namespace orv::fuzz {

enum class TokenKind {
    Word,          // keyword, identifier or anything else made of letters, digits, _ and $
    Symbol,        // one punctuation character
    String,        // a quoted literal, decoded
    Number,        // a numeric literal, with a sign where the sign can only belong to it
    QuotedName,    // an identifier between backticks
    Comment,       // "-- ", "#" or "/* */" up to its end
    Unterminated,  // a quote or a comment that the statement never closes
};

struct Token {
    TokenKind kind;
    std::string text;  // the decoded value for strings; the source text for the rest
    bool operator==(const Token&) const = default;
};

std::vector<Token> tokenizeStatement(std::string_view statement);

// The tokens with the values of string and number literals left out.
std::vector<Token> statementStructure(std::string_view statement);

// The decoded values of the string literals, in order.
std::vector<std::string> stringLiterals(std::string_view statement);

// The structure in a readable form, one token per line, for failure reports.
std::string describeStructure(const std::vector<Token>& tokens);

}  // namespace orv::fuzz
