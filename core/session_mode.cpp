/*
 * Splits the server's sql_mode list at commas, drops the modes that change how the programs'
 * quoting is read, and adds a strict mode when none is on. It builds a SET statement only for the
 * settings that differ from what the session holds, so a session that already matches gets an
 * empty string.
 */
#include "session_mode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orv {
namespace {

// ANSI_QUOTES and the combined modes that switch it on again when the mode is set.
constexpr std::array<std::string_view, 8> kUnsafeModes = {
    "ANSI_QUOTES", "NO_BACKSLASH_ESCAPES", "ANSI", "DB2", "MAXDB", "MSSQL", "ORACLE", "POSTGRESQL"};

std::vector<std::string_view> modeNames(std::string_view mode) {
    std::vector<std::string_view> names;
    while (!mode.empty()) {
        // A list without a further comma ends here, and the empty names left by ",," or a trailing
        // comma are skipped.
        const std::size_t comma = std::min(mode.find(','), mode.size());
        if (comma > 0) {
            names.push_back(mode.substr(0, comma));
        }
        mode.remove_prefix(std::min(comma + 1, mode.size()));
    }
    return names;
}

bool contains(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string SafeSessionMode(std::string_view serverMode) {
    std::vector<std::string_view> names = modeNames(serverMode);
    std::erase_if(names, [](std::string_view name) { return contains(kUnsafeModes, name); });
    if (!contains(names, "STRICT_TRANS_TABLES") && !contains(names, "STRICT_ALL_TABLES")) {
        // Put first: "ANSI_QUOTES,NO_ZERO_DATE" becomes "STRICT_TRANS_TABLES,NO_ZERO_DATE".
        names.insert(names.begin(), "STRICT_TRANS_TABLES");
    }
    std::string safe;
    for (const std::string_view name : names) {
        safe += safe.empty() ? "" : ",";
        safe += name;
    }
    return safe;
}

std::string SafeSessionStatement(const SessionSettings& settings) {
    std::string assignments;
    for (const std::optional<std::string>& set : settings.characterSets) {
        // If any of the three sets differs from cp1251, a NULL one included, SET NAMES is used,
        // which sets client, connection and results together.
        if (set != kSessionCharacterSet) {
            assignments = "NAMES " + std::string(kSessionCharacterSet);
            break;
        }
    }
    const std::string mode = SafeSessionMode(settings.sqlMode);
    // Compared as text, so a mode list that differs only in empty names, such as "A,,B", is also
    // written back as "A,B".
    if (mode != settings.sqlMode) {
        // Mode names are letters, digits and underscores; anything else is left out rather than
        // risk a quote in the statement.
        std::string clean;
        for (const char c : mode) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '_' || c == ',') {
                clean += c;
            }
        }
        // Both settings go into one statement, such as "SET NAMES cp1251, SESSION
        // sql_mode='STRICT_TRANS_TABLES'".
        assignments += assignments.empty() ? "" : ", ";
        assignments += "SESSION sql_mode='" + clean + "'";
    }
    return assignments.empty() ? std::string() : "SET " + assignments;
}

}  // namespace orv
