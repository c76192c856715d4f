#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Windows-1251 is the only encoding of texts in the database, the statements and the text
// report; windows hold QString. These conversions are the one place where the two meet.
namespace orv::cp1251 {

// The one byte that Windows-1251 leaves unassigned (0x98) reads as U+FFFD.
inline constexpr char16_t kReplacementCharacter = 0xFFFD;

char16_t toUnicode(unsigned char byte);
bool isAssigned(unsigned char byte);

QString toQString(std::string_view bytes);
std::string toUtf8(std::string_view bytes);

// A strict conversion for values that are stored: characters that Windows-1251 cannot hold are
// collected (each once, in order of appearance) instead of being turned silently into "?".
struct Encoded {
    std::string bytes;    // '?' stands where a character could not be held
    QString unencodable;  // empty when every character converted
    bool ok() const { return unencodable.isEmpty(); }
};
Encoded fromQString(const QString& text);

// A lenient conversion for values that only filter: a character that cannot be held becomes
// the replacement byte, which simply matches nothing.
std::string fromQStringReplacing(const QString& text, char replacement = '?');

// For sources written in UTF-8 (the data generator's name lists); nothing if a character
// cannot be held or the text is not valid UTF-8.
std::optional<std::string> fromUtf8(std::string_view utf8);

}  // namespace orv::cp1251
