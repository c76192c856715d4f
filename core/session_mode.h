#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Every statement of the programs frames typed values in double quotes, escaped with backslashes
// for Windows-1251, and relies on the server refusing a value too long for its column. A server
// may be set up otherwise (ANSI_QUOTES makes a double-quoted text a name, NO_BACKSLASH_ESCAPES lets
// a quote end the value, no strict mode cuts long values without a word, an init_connect may give
// the session another character set, under which Cyrillic is garbled and a multibyte one reads an
// escaping backslash as part of a character), so each session is set to what the statements
// need, keeping every other mode of the server's.
namespace orv {

// The one character set that the programs' texts are written in and escaped for.
inline constexpr std::string_view kSessionCharacterSet = "cp1251";

// What a session holds of the settings above, as kReadSessionSettings reads them.
struct SessionSettings {
    std::string sqlMode;
    // character_set_client, character_set_connection, character_set_results; none for NULL.
    std::array<std::optional<std::string>, 3> characterSets;
};

inline constexpr std::string_view kReadSessionSettings =
    "SELECT @@SESSION.sql_mode, @@SESSION.character_set_client, "
    "@@SESSION.character_set_connection, @@SESSION.character_set_results";

// The sql_mode `serverMode` (as @@SESSION.sql_mode reads) without ANSI_QUOTES and
// NO_BACKSLASH_ESCAPES, nor the combined modes that would bring ANSI_QUOTES back, and with
// STRICT_TRANS_TABLES unless a strict mode is already on.
std::string SafeSessionMode(std::string_view serverMode);

// The one statement that gives a session with `settings` the character set and the safe mode,
// or nothing when it has them; it holds no quote character that a mode could make mean
// something else.
std::string SafeSessionStatement(const SessionSettings& settings);

}  // namespace orv
