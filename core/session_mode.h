#pragma once

#include <string>
#include <string_view>

// Every statement of the programs frames typed values in double quotes, escaped with backslashes,
// and relies on the server refusing a value too long for its column. A server may be set up
// otherwise (ANSI_QUOTES makes a double-quoted text a name, NO_BACKSLASH_ESCAPES lets a quote
// end the value, no strict mode cuts long values without a word), so each session is set to
// what the statements need, keeping every other mode of the server's.
namespace orv {

// The sql_mode `serverMode` (as @@SESSION.sql_mode reads) without ANSI_QUOTES and
// NO_BACKSLASH_ESCAPES, nor the combined modes that would bring ANSI_QUOTES back, and with
// STRICT_TRANS_TABLES unless a strict mode is already on.
std::string SafeSessionMode(std::string_view serverMode);

// The statement that gives the session `mode`; it holds no quote character that a mode could
// make mean something else.
std::string SetSessionModeStatement(std::string_view mode);

}  // namespace orv
