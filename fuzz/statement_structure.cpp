/*
 * Splits an SQL statement into tokens so that statements can be compared by their structure and
 * their string literals read back decoded. Tokenizer walks the text once with a single cursor. It
 * picks each token's kind from its first characters and pushes the token onto a list.
 * startsSignedNumber also reads that list, to decide whether a sign belongs to a number.
 * statementStructure blanks literal values, stringLiterals keeps only the decoded strings, and
 * describeStructure prints the tokens for failure reports.
 */
#include "statement_structure.h"

#include <cstddef>

namespace orv::fuzz {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWordCharacter(char c) {
    // Every byte at or above 0x80 counts as a word character, so non-ASCII letters stay inside one
    // word token instead of becoming symbols.
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// What the server makes of a backslash and the character after it inside a string.
std::string unescaped(char c) {
    // Only \% and \_ keep their backslash. Any unlisted character stands for itself, e.g. "\q"
    // reads as "q" and "\'" as a quote.
    switch (c) {
        case '0':
            return std::string(1, '\0');
        case 'b':
            return "\b";
        case 'n':
            return "\n";
        case 'r':
            return "\r";
        case 't':
            return "\t";
        case 'Z':
            return "\x1a";
        case '%':
            return "\\%";
        case '_':
            return "\\_";
        default:
            return std::string(1, c);
    }
}

class Tokenizer {
  public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    std::vector<Token> run() {
        // Each branch moves pos_ forward by at least one character, so the loop ends. skipBlanks
        // returns false once only blanks remain.
        while (skipBlanks()) {
            const char c = text_[pos_];
            if (c == '\'' || c == '"') {
                quoted(TokenKind::String, c, true);
            } else if (c == '`') {
                quoted(TokenKind::QuotedName, c, false);
            } else if (startsComment()) {
                comment();
            } else if (isDigit(c) || (c == '.' && isDigit(peek(1))) || startsSignedNumber()) {
                numberOrWord();
            } else if (isWordCharacter(c)) {
                word(pos_);
            } else {
                push(TokenKind::Symbol, std::string(1, c));
                ++pos_;
            }
        }
        return std::move(tokens_);
    }

  private:
    char peek(std::size_t ahead) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    bool skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
        }
        return pos_ < text_.size();
    }

    void push(TokenKind kind, std::string text) { tokens_.push_back({kind, std::move(text)}); }

    // A value between quotes; a doubled quote stands for one, and in strings a backslash escapes
    // the next character.
    void quoted(TokenKind kind, char quote, bool backslashEscapes) {
        std::string value;
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // A backslash that is the very last character is not an escape. It is kept as itself,
            // and the string then runs out as Unterminated.
            if (backslashEscapes && c == '\\' && pos_ + 1 < text_.size()) {
                value += unescaped(text_[pos_ + 1]);
                pos_ += 2;
            } else if (c == quote && peek(1) == quote) {
                value += quote;
                pos_ += 2;
            } else if (c == quote) {
                ++pos_;
                push(kind, std::move(value));
                return;
            } else {
                value += c;
                ++pos_;
            }
        }
        // An unclosed quote gives a different kind from a closed one. A typed quote that opens a
        // string therefore changes the structure.
        push(TokenKind::Unterminated, std::move(value));
    }

    bool startsComment() const {
        const char c = text_[pos_];
        if (c == '#') {
            return true;
        }
        if (c == '/' && peek(1) == '*') {
            return true;
        }
        // "--" starts a comment when a blank or a control character (or the end) follows.
        return c == '-' && peek(1) == '-' &&
               (pos_ + 2 >= text_.size() || static_cast<unsigned char>(peek(2)) <= ' ');
    }

    void comment() {
        const std::size_t start = pos_;
        if (text_[pos_] == '/') {
            const std::size_t end = text_.find("*/", pos_ + 2);
            if (end == std::string_view::npos) {
                pos_ = text_.size();
                push(TokenKind::Unterminated, std::string(text_.substr(start)));
                return;
            }
            pos_ = end + 2;
        } else {
            const std::size_t end = text_.find('\n', pos_);
            pos_ = end == std::string_view::npos ? text_.size() : end;
        }
        push(TokenKind::Comment, std::string(text_.substr(start, pos_ - start)));
    }

    // A sign belongs to the number after it where no operand stands before it: at the start,
    // after an operator, an opening parenthesis or a comma.
    bool startsSignedNumber() const {
        const char c = text_[pos_];
        // A digit, or a '.' and then a digit, must follow the sign, e.g. "-5" or "-.5".
        if ((c != '-' && c != '+') || !(isDigit(peek(1)) || (peek(1) == '.' && isDigit(peek(2))))) {
            return false;
        }
        if (tokens_.empty()) {
            return true;
        }
        const Token& previous = tokens_.back();
        // Only symbols other than ")" leave room for a signed number. After a word, number, string
        // or ")", the sign is an operator: "x -1" gives the symbol '-' and then the number "1".
        return previous.kind == TokenKind::Symbol && previous.text != ")";
    }

    std::size_t skipDigits(std::size_t at) const {
        while (at < text_.size() && isDigit(text_[at])) {
            ++at;
        }
        return at;
    }

    void numberOrWord() {
        const std::size_t start = pos_;
        std::size_t at = pos_;
        if (text_[at] == '-' || text_[at] == '+') {
            ++at;
        }
        at = skipDigits(at);
        if (at < text_.size() && text_[at] == '.') {
            at = skipDigits(at + 1);
        }
        if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
            std::size_t exponent = at + 1;
            if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) {
                ++exponent;
            }
            // The exponent is taken only when at least one digit follows the 'e'. "1e+" keeps "1",
            // and the next check then makes the word "1e" because 'e' is a word character.
            if (const std::size_t end = skipDigits(exponent); end > exponent) {
                at = end;
            }
        }
        // Digits followed by letters make a name such as 1abc, which the server accepts.
        if (at < text_.size() && isWordCharacter(text_[at]) && isDigit(text_[start])) {
            word(start);
            return;
        }
        pos_ = at;
        push(TokenKind::Number, std::string(text_.substr(start, at - start)));
    }

    void word(std::size_t start) {
        // Resetting pos_ lets numberOrWord hand back a span it has already scanned past.
        pos_ = start;
        while (pos_ < text_.size() && isWordCharacter(text_[pos_])) {
            ++pos_;
        }
        push(TokenKind::Word, std::string(text_.substr(start, pos_ - start)));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Token> tokens_;
};

const char* kindName(TokenKind kind) {
    switch (kind) {
        case TokenKind::Word:
            return "word";
        case TokenKind::Symbol:
            return "symbol";
        case TokenKind::String:
            return "string";
        case TokenKind::Number:
            return "number";
        case TokenKind::QuotedName:
            return "quoted name";
        case TokenKind::Comment:
            return "comment";
        case TokenKind::Unterminated:
            return "unterminated";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

}  // namespace

std::vector<Token> tokenizeStatement(std::string_view statement) {
    return Tokenizer(statement).run();
}

// Clearing the text keeps the kind. 'abc' and 'x' match, and so do -5 and 1, but an extra token or
// a string in place of a number does not.
std::vector<Token> statementStructure(std::string_view statement) {
    std::vector<Token> tokens = tokenizeStatement(statement);
    for (Token& token : tokens) {
        if (token.kind == TokenKind::String || token.kind == TokenKind::Number) {
            token.text.clear();
        }
    }
    return tokens;
}

// The values are decoded, so they can be compared with the raw typed texts. For example,
// 'O\'Brien' yields O'Brien.
std::vector<std::string> stringLiterals(std::string_view statement) {
    std::vector<std::string> values;
    for (Token& token : tokenizeStatement(statement)) {
        if (token.kind == TokenKind::String) {
            values.push_back(std::move(token.text));
        }
    }
    return values;
}

std::string describeStructure(const std::vector<Token>& tokens) {
    std::string text;
    for (const Token& token : tokens) {
        text += kindName(token.kind);
        text += " ";
        text += token.text;
        text += "\n";
    }
    return text;
}

}  // namespace orv::fuzz
