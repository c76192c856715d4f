/*
 * Turns the generator's command-line arguments into GenOptions, a request for help, or an error
 * message. Each argument is matched against a constant table of options, whose handlers check the
 * value and store it in a Typed record that also lists which options were given; the first failure
 * stops the reading. parseOptions then checks which options may go with --live and with --force.
 * settleHistory derives the history settings from the lamps, days, end moment and optional
 * overrides. readLocalNow supplies the default end moment, and helpText builds the usage message.
 */
#include "gen_options.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

namespace orv::gen {
namespace {

constexpr int kMaxLamps = 999999;  // TabNum holds six digits
// Upper bound for --days, and also the parse-time cap on --tests-per-lamp, which settleHistory
// later compares with the actual days.
constexpr int kMaxDays = 3660;
// Bounds on the four-digit year that parseEnd accepts; the --end error message prints them.
constexpr int kLowestYear = 1971;
constexpr int kHighestYear = 9998;
// Upper limit for --speed; the --speed error text spells the same number out literally, so both
// must change together.
constexpr double kFastestSpeed = 1e6;
constexpr int kMostWriters = 64;

// What was typed; defaults that depend on other options are filled in afterwards.
struct Typed {
    // Receives the values of options that map straight onto the result; settleHistory later fills
    // its history member.
    GenOptions options;
    int lamps = 300;
    int days = 30;
    std::uint64_t seed = 1;
    std::optional<LocalNow> end;
    // These stay empty unless typed, so settleHistory overrides the values from
    // defaultHistoryOptions only for options the user gave.
    std::optional<double> testsPerLamp;
    std::optional<int> spareLamps;
    std::optional<int> duplicateWorkers;
    bool help = false;
    // Holds the table's own names, so '-h' is recorded as '--help', and a repeated option appears
    // once per repetition.
    std::vector<std::string_view> given;  // the options' names, as typed
};

using Problem = std::optional<std::string>;

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Accepts only when from_chars consumes the whole text, so '12x', ' 12' and '+12' fail, while
// '-12' passes for signed types and is left to the caller's range check. For double, as used by
// --tests-per-lamp and --speed, decimals and exponents such as '2.5' or '1e3' are read too.
// Out-of-range input gives an error and so nullopt.
template <typename Number>
std::optional<Number> parseWhole(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Parses as long long so that a value beyond int, such as '3000000000', fails the range check
// instead of wrapping; the cast below then loses nothing.
Problem readInt(std::string_view option, std::string_view text, int low, int high, int& into) {
    const std::optional<long long> value = parseWhole<long long>(text);
    if (!value || *value < low || *value > high) {
        return std::string(option) + " expects a whole number from " + std::to_string(low) +
               " to " + std::to_string(high) + ", got " + quoted(text);
    }
    into = static_cast<int>(*value);
    return std::nullopt;
}

// Leaves the optional untouched on failure, so an empty optional still means the option was not
// typed.
Problem readOptionalInt(std::string_view option, std::string_view text, int low, int high,
                        std::optional<int>& into) {
    int value = 0;
    Problem problem = readInt(option, text, low, high, value);
    if (!problem) {
        into = value;
    }
    return problem;
}

// mayBeEmpty lets --password take an empty value, written as '--password=' or as an empty next
// argument, while --host and --user refuse one.
Problem readText(std::string_view option, std::string_view text, bool mayBeEmpty,
                 std::string& into) {
    if (text.empty() && !mayBeEmpty) {
        return std::string(option) + " needs a non-empty value";
    }
    into = std::string(text);
    return std::nullopt;
}

bool isPlainIdentifier(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    });
}

// Two digits at text[at], or nothing.
std::optional<unsigned> twoDigits(std::string_view text, std::size_t at) {
    // Keeps substr from yielding fewer than two characters near the end; parseWhole<unsigned> then
    // rejects any sign, so only plain digits pass.
    if (at + 2 > text.size()) {
        return std::nullopt;
    }
    return parseWhole<unsigned>(text.substr(at, 2));
}

// YYYY-MM-DD, optionally followed by "T" or a blank and HH:MM or HH:MM:SS.
std::optional<LocalNow> parseEnd(std::string_view text) {
    // Fixes the layout: the year in characters 0-3, '-' at 4 and 7, the month at 5-6 and the day
    // at 8-9.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const std::optional<int> year = parseWhole<int>(text.substr(0, 4));
    const std::optional<unsigned> month = twoDigits(text, 5);
    const std::optional<unsigned> day = twoDigits(text, 8);
    // The year range also rejects a signed field such as '-999', which parseWhole<int> would
    // accept.
    if (!year || !month || !day || *year < kLowestYear || *year > kHighestYear) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(*month),
                                           std::chrono::day(*day)};
    // ok() rejects impossible dates: month 13, day 31 of a 30-day month, or February 29 outside a
    // leap year.
    if (!date.ok()) {
        return std::nullopt;
    }
    // A date alone means the period ends at the close of that day, expressed as 24 hours into it
    // rather than as midnight of the next day.
    LocalNow end{Day(date), std::chrono::hours(24)};
    if (text.size() == 10) {
        return end;
    }
    // Only reached with more than ten characters, so text[10] and substr(11) are in range; a
    // 'T07:30' suffix gives the five-character time '07:30', and its seconds below default to 0.
    const std::string_view time = text.substr(11);
    if ((text[10] != 'T' && text[10] != ' ') || (time.size() != 5 && time.size() != 8) ||
        time[2] != ':' || (time.size() == 8 && time[5] != ':')) {
        return std::nullopt;
    }
    const std::optional<unsigned> hour = twoDigits(time, 0);
    const std::optional<unsigned> minute = twoDigits(time, 3);
    const std::optional<unsigned> second = time.size() == 8 ? twoDigits(time, 6) : 0u;
    // Hour 24 and second 60 are refused, so a typed time stays below the 24 hours used for a date
    // alone.
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    end.timeOfDay =
        std::chrono::hours(*hour) + std::chrono::minutes(*minute) + std::chrono::seconds(*second);
    return end;
}

// One row of the option table: takesValue decides whether readArguments looks for a value after
// '=' or in the next argument, and apply checks that value, stores it in Typed and returns a
// message on failure.
struct OptionEntry {
    std::string_view name;
    bool takesValue;
    // A plain function pointer, so each captureless lambda in the table converts to it and the
    // table can be constexpr.
    Problem (*apply)(Typed& typed, std::string_view option, std::string_view value);
};

// The flag handlers ignore their option and value parameters, because readArguments hands them an
// empty value.
constexpr OptionEntry kOptions[] = {
    {"--host", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readText(o, v, false, t.options.host);
     }},
    {"--user", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readText(o, v, false, t.options.user);
     }},
    {"--password", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readText(o, v, true, t.options.password);
     }},
    {"--database", true,
     [](Typed& t, std::string_view o, std::string_view v) -> Problem {
         if (!isPlainIdentifier(v)) {
             return std::string(o) +
                    " expects a name of letters, digits, '_' or '$' (at most 64), got " + quoted(v);
         }
         t.options.database = std::string(v);
         return std::nullopt;
     }},
    {"--create", false,
     [](Typed& t, std::string_view, std::string_view) -> Problem {
         t.options.create = true;
         return std::nullopt;
     }},
    {"--reset", false,
     [](Typed& t, std::string_view, std::string_view) -> Problem {
         t.options.reset = true;
         return std::nullopt;
     }},
    {"--force", false,
     [](Typed& t, std::string_view, std::string_view) -> Problem {
         t.options.force = true;
         return std::nullopt;
     }},
    {"--bare", false,
     [](Typed& t, std::string_view, std::string_view) -> Problem {
         t.options.bare = true;
         return std::nullopt;
     }},
    {"--lamps", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readInt(o, v, 1, kMaxLamps, t.lamps);
     }},
    {"--days", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readInt(o, v, 1, kMaxDays, t.days);
     }},
    {"--end", true,
     [](Typed& t, std::string_view o, std::string_view v) -> Problem {
         // The empty result stored on failure is never used, since the returned message stops all
         // further parsing.
         t.end = parseEnd(v);
         if (!t.end) {
             return std::string(o) + " expects a date YYYY-MM-DD (" + std::to_string(kLowestYear) +
                    "-" + std::to_string(kHighestYear) +
                    "), optionally with a time HH:MM[:SS] after 'T' or a blank, got " + quoted(v);
         }
         return std::nullopt;
     }},
    {"--seed", true,
     [](Typed& t, std::string_view o, std::string_view v) -> Problem {
         // Accepts the full 64-bit range; a '-' sign is rejected because the type is unsigned.
         const std::optional<std::uint64_t> seed = parseWhole<std::uint64_t>(v);
         if (!seed) {
             return std::string(o) + " expects a whole number from 0 to " +
                    std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", got " +
                    quoted(v);
         }
         t.seed = *seed;
         return std::nullopt;
     }},
    {"--tests-per-lamp", true,
     [](Typed& t, std::string_view o, std::string_view v) -> Problem {
         const std::optional<double> tests = parseWhole<double>(v);
         // The negated comparison also rejects NaN, which from_chars reads from 'nan', and the
         // upper bound rejects 'inf'.
         if (!tests || !(*tests >= 0.0) || *tests > kMaxDays) {
             return std::string(o) + " expects a number of tests, 0 or more, got " + quoted(v);
         }
         t.testsPerLamp = *tests;
         return std::nullopt;
     }},
    {"--spare-lamps", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readOptionalInt(o, v, 0, kMaxLamps, t.spareLamps);
     }},
    {"--duplicate-workers", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readOptionalInt(o, v, 0, kMaxLamps, t.duplicateWorkers);
     }},
    {"--live", false,
     [](Typed& t, std::string_view, std::string_view) -> Problem {
         t.options.live = true;
         return std::nullopt;
     }},
    {"--speed", true,
     [](Typed& t, std::string_view o, std::string_view v) -> Problem {
         const std::optional<double> speed = parseWhole<double>(v);
         // Written as !(> 0) so that NaN fails as well as zero and negative speeds.
         if (!speed || !(*speed > 0.0) || *speed > kFastestSpeed) {
             return std::string(o) + " expects a number above 0 and at most 1000000, got " +
                    quoted(v);
         }
         t.options.liveOptions.speed = *speed;
         return std::nullopt;
     }},
    {"--writers", true,
     [](Typed& t, std::string_view o, std::string_view v) {
         return readInt(o, v, 1, kMostWriters, t.options.liveOptions.writers);
     }},
    {"--quiet", false,
     [](Typed& t, std::string_view, std::string_view) -> Problem {
         t.options.quiet = true;
         return std::nullopt;
     }},
    {"--help", false,
     [](Typed& t, std::string_view, std::string_view) -> Problem {
         t.help = true;
         return std::nullopt;
     }},
};

// Maps the short '-h' onto '--help', then scans the table linearly; readArguments passes only the
// part before any '='.
const OptionEntry* findOption(std::string_view name) {
    if (name == "-h") {
        name = "--help";
    }
    for (const OptionEntry& entry : kOptions) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// Reads the arguments one by one; the first problem stops the reading.
Problem readArguments(std::span<const std::string_view> arguments, Typed& typed) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Splits at the first '=' only, so '--password=a=b' gives the value 'a=b'; without '=',
        // npos makes the name the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        // Anything not starting with '-' is a stray positional argument; a lone '-' reaches
        // findOption and is reported as an unknown option.
        const OptionEntry* entry = argument.starts_with("-") ? findOption(name) : nullptr;
        if (!entry) {
            return argument.starts_with("-") ? "unknown option " + quoted(name)
                                             : "unexpected argument " + quoted(argument);
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (!entry->takesValue) {
                return std::string(name) + " takes no value";
            }
            value = argument.substr(equals + 1);
        } else if (entry->takesValue) {
            if (i + 1 == arguments.size()) {
                return std::string(name) + " needs a value";
            }
            value = arguments[++i];
        }
        // Messages name the option as typed, for example '-h', while given below records the
        // table's name.
        if (Problem problem = entry->apply(typed, name, value)) {
            return problem;
        }
        // Recorded only after apply succeeds; a later repeat overwrites the earlier value, and
        // both names stay in given.
        typed.given.push_back(entry->name);
    }
    return std::nullopt;
}

// The live station writes for the lamps and employees it finds; what makes a history or a
// database has no meaning there, and the live settings none without it.
Problem checkLiveOptions(const Typed& typed) {
    // kWithLive is the whole set allowed alongside --live, and kLiveOnly is refused without it.
    // Names are checked in the order typed, so the first offending option is the one reported.
    constexpr std::string_view kLiveOnly[] = {"--speed", "--writers"};
    constexpr std::string_view kWithLive[] = {"--host",  "--user",  "--password", "--database",
                                              "--seed",  "--speed", "--writers",  "--live",
                                              "--quiet", "--help"};
    for (const std::string_view name : typed.given) {
        if (typed.options.live && std::ranges::find(kWithLive, name) == std::end(kWithLive)) {
            return std::string(name) +
                   " does not go with --live, which writes for the lamps and employees it finds "
                   "in the database";
        }
        if (!typed.options.live && std::ranges::find(kLiveOnly, name) != std::end(kLiveOnly)) {
            return std::string(name) + " goes with --live only";
        }
    }
    return std::nullopt;
}

// Fills in what depends on several options and checks that they fit together.
Problem settleHistory(const Typed& typed, const LocalNow& now, HistoryOptions& history) {
    // Without --end, the period ends at the now argument.
    const LocalNow end = typed.end.value_or(now);
    history = defaultHistoryOptions(typed.lamps, typed.days, end.today);
    history.endOfLastDay = end.timeOfDay;
    history.seed = typed.seed;
    if (typed.testsPerLamp) {
        // Checked here rather than in the option handler because --days may be typed after
        // --tests-per-lamp; for example, --days 10 with --tests-per-lamp 12 fails.
        if (*typed.testsPerLamp > typed.days) {
            return "--tests-per-lamp cannot exceed --days: a lamp is tested once a day at most";
        }
        history.testsPerLamp = *typed.testsPerLamp;
    }
    if (typed.spareLamps) {
        if (*typed.spareLamps > typed.lamps) {
            return "--spare-lamps cannot exceed --lamps";
        }
        history.spareLamps = *typed.spareLamps;
        // Duplicate workers must be lamps that have an employee, so the default is clamped: with
        // --lamps 5 --spare-lamps 5 it becomes 0.
        history.duplicateWorkers =
            std::min(history.duplicateWorkers, typed.lamps - *typed.spareLamps);
    }
    if (typed.duplicateWorkers) {
        // Compares against history.spareLamps, which keeps the value from defaultHistoryOptions
        // when --spare-lamps was not given; with --lamps 10 --spare-lamps 4, at most 6 are
        // allowed.
        if (*typed.duplicateWorkers > typed.lamps - history.spareLamps) {
            return "--duplicate-workers cannot exceed the lamps that have an employee";
        }
        history.duplicateWorkers = *typed.duplicateWorkers;
    }
    return std::nullopt;
}

}  // namespace

// Reads the wall clock in the local time zone with POSIX localtime_r; tm_year counts from 1900 and
// tm_mon from 0, hence the offsets below.
LocalNow readLocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::chrono::year_month_day date{std::chrono::year(local.tm_year + 1900),
                                           std::chrono::month(local.tm_mon + 1),
                                           std::chrono::day(local.tm_mday)};
    return {Day(date), std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
                           std::chrono::seconds(local.tm_sec)};
}

ParseOutcome parseOptions(std::span<const std::string_view> arguments, const LocalNow& now) {
    ParseOutcome outcome;
    Typed typed;
    Problem problem = readArguments(arguments, typed);
    // --help wins over every combination check below, but not over an argument that failed to
    // read, wherever that argument stands.
    if (!problem && typed.help) {
        outcome.kind = ParseOutcome::Kind::Help;
        return outcome;
    }
    if (!problem) {
        problem = checkLiveOptions(typed);
    }
    // --force only matters with --reset, so it is refused alone.
    if (!problem && typed.options.force && !typed.options.reset) {
        problem = "--force goes with --reset only";
    }
    if (!problem) {
        // Writes straight into typed.options.history, so the copy below carries the settled
        // history.
        problem = settleHistory(typed, now, typed.options.history);
    }
    if (problem) {
        outcome.kind = ParseOutcome::Kind::Error;
        outcome.error = *problem;
        return outcome;
    }
    outcome.options = typed.options;
    // The --seed value reaches the live settings as well as the history.
    outcome.options.liveOptions.seed = typed.seed;
    return outcome;
}

// The usage text is a raw string, so its line breaks and quotes stay as shown; only the program
// name is inserted.
std::string helpText(std::string_view program) {
    const std::string name(program);
    return "Usage: " + name + R"( [OPTION]...
Fills a station database with a coherent history of lamps, employees, events and battery tests,
as the lamp station's server would have written it. The same options and seed always give the
same rows.

Connection:
  --host HOST[:PORT]       server (default 127.0.0.1; without a port, MYSQL_TCP_PORT or 3306)
  --user NAME              user name (default root)
  --password TEXT          password (default empty)
  --database NAME          database to fill (default orvbase)

Database:
  --create                 create the database and any missing table first
  --reset                  drop the database and create it anew before filling it
                           (without --create or --reset the tables must exist and be empty);
                           a database that orv_gen did not create is refused
  --force                  with --reset: drop the database even if orv_gen did not create it
  --bare                   create the tables without their secondary indexes; otherwise the
                           tables created are indexed after loading, as orv_admin indexes them

History:
  --lamps N                number of lamps, 1 to 999999 (default 300)
  --days D                 length of the period in days, 1 to 3660 (default 30)
  --end DATE[THH:MM[:SS]]  last day of the period, optionally with the moment it ends
                           (default: now; lamps still out for the shift stay out)
  --seed S                 seed of the random choices, 0 to 2^64-1 (default 1)
  --tests-per-lamp X       capacity tests per lamp over the period, on average; at most D
                           (default D/30); each test is one AccumDIS row
  --spare-lamps N          lamps without an employee (default 1 in 100)
  --duplicate-workers N    lamps whose former holder is still listed in worker (default 2)

Live station:
  --live                   keep writing events into the station in the database until stopped
                           (SIGINT or SIGTERM): its lamps taken out and put back through their
                           holders' shifts, charged, now and then an alarm; stamped with the
                           server's clock, from several connections, some holding a transaction
                           open while others commit; prints a summary when stopped
  --speed X                station time per real time, above 0 (default 1; 10: a shift passes
                           in 48 minutes)
  --writers N              connections writing at once, 1 to 64 (default 3)

Output:
  --quiet                  no progress line and no summary
  -h, --help               show this help and exit

Values may follow the option as the next argument or after '='.
For over a million events: --lamps 6000 --days 60; for over 300000 capacity tests (AccumDIS)
add --tests-per-lamp 52 (lamps lost during the period are tested no more).

Exit status: 0 on success, 1 when the server refuses a connection or a statement (its number
and text are shown) or the database is not the generator's to drop or already holds rows,
2 for a bad option or value.
)";
}

}  // namespace orv::gen
