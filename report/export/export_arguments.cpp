/*
 * Reads the export's command line into an ExportRequest, or into an ArgumentError that describes
 * the first problem found. The first argument names the report. Each later argument is split into
 * a name and a value and matched first against the options every report takes, then against the
 * filter table. Each filter entry carries a bit mask of the reports it applies to and a reader
 * that checks the value, converts text to Windows-1251 and writes the matching filter fields and
 * check flags. The same tables produce the help text, so a new entry shows up there without
 * further work.
 */
#include "export_arguments.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <span>

#include "cp1251_codec.h"
#include "event_codes.h"

namespace orv::report {
namespace {

using Problem = std::optional<QString>;

// Pairs a report's command-line name with its enum value; the array's order is the order of names
// in messages and in the help.
struct ReportName {
    const char* name;
    ExportedReport report;
};
constexpr ReportName kReports[] = {
    {"events", ExportedReport::Events},       {"capacity", ExportedReport::Capacity},
    {"condition", ExportedReport::Condition}, {"removed", ExportedReport::Removed},
    {"employees", ExportedReport::Employees}, {"plan", ExportedReport::Plan},
    {"board", ExportedReport::Board},
};

// Each report gets one bit so that FilterOption::reports can list several reports with '|'; the
// enum's values must stay below the bit width of unsigned for the shift to be defined.
unsigned bit(ExportedReport report) {
    return 1U << static_cast<unsigned>(report);
}
const unsigned kEvents = bit(ExportedReport::Events);
const unsigned kCapacity = bit(ExportedReport::Capacity);
const unsigned kCondition = bit(ExportedReport::Condition);
const unsigned kRemoved = bit(ExportedReport::Removed);
const unsigned kEmployees = bit(ExportedReport::Employees);
const unsigned kPlan = bit(ExportedReport::Plan);
const unsigned kBoard = bit(ExportedReport::Board);

// Example: refused("--to", "abc", "не дата …") reads "аргумент --to: «abc» — не дата …".
QString refused(const char* option, const QString& value, const QString& wanted) {
    return QStringLiteral("аргумент %1: «%2» — %3").arg(QLatin1String(option), value, wanted);
}

// "YYYY-MM-DD", "today", "yesterday" or "-Nd", N days before today.
std::optional<QDate> parseDate(const QString& text, const QDate& today) {
    // Example: with today on some day, "-3d" gives the day three days earlier; "-d" and "-123456d"
    // do not match the pattern and fall through to the ISO check, which refuses them.
    if (text == QLatin1String("today")) {
        return today;
    }
    if (text == QLatin1String("yesterday")) {
        return today.addDays(-1);
    }
    static const QRegularExpression daysAgo(QStringLiteral("^-(\\d{1,5})d$"));
    if (const QRegularExpressionMatch match = daysAgo.match(text); match.hasMatch()) {
        return today.addDays(-match.captured(1).toLongLong());
    }
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // Both checks must pass: the pattern demands exactly four, two and two digits, and isValid
    // refuses a well-shaped date that does not exist, such as month 13.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!isoDate.match(text).hasMatch() || !date.isValid()) {
        return std::nullopt;
    }
    return date;
}

bool isTimeOfDay(const QString& text) {
    // Exactly two digits each side: "07:30" and "23:59" pass, while "7:30", "24:00" and "07:60"
    // are refused.
    static const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return time.match(text).hasMatch();
}

// What the parser knows while it reads one option's value.
struct Reading {
    ExportRequest& request;
    const char* option;
    const QString& value;
    const QDate& today;

    // The value in Windows-1251, or the refusal when the database's code page lacks a character.
    std::variant<std::string, QString> text() const {
        // Success carries the encoded bytes and failure carries the full message; the message
        // names the characters that cannot be encoded.
        cp1251::Encoded encoded = cp1251::fromQString(value);
        if (!encoded.ok()) {
            return refused(option, value,
                           QStringLiteral("содержит символы, которых нет в кодировке базы: %1")
                               .arg(encoded.unencodable));
        }
        return std::move(encoded.bytes);
    }
    Problem date(QDate& into) const {
        const std::optional<QDate> date = parseDate(value, today);
        if (!date) {
            return refused(option, value,
                           QStringLiteral("не дата (ГГГГ-ММ-ДД, today, yesterday или -Nd)"));
        }
        // `into` is written only on success, so a refused date leaves the filter's default in
        // place.
        into = *date;
        return std::nullopt;
    }
    Problem time(std::string& into) const {
        if (!isTimeOfDay(value)) {
            return refused(option, value, QStringLiteral("не время ЧЧ:ММ"));
        }
        // The value passed isTimeOfDay, so it holds only ASCII and toStdString gives the same
        // bytes in any encoding.
        into = value.toStdString();
        return std::nullopt;
    }
    Problem text(std::string& into) const {
        auto encoded = text();
        if (const QString* problem = std::get_if<QString>(&encoded)) {
            return *problem;
        }
        // `into` is replaced only when the encoding succeeded.
        into = std::move(std::get<std::string>(encoded));
        return std::nullopt;
    }
    // A filter that its window turns on with a check box.
    Problem checkedText(bool& check, std::string& into) const {
        // The flag is set before the text is checked, so it stays on even when the text is
        // refused; a refusal ends parsing and the request is thrown away.
        check = true;
        return text(into);
    }
    // Matches case-insensitively and stores the match's position in `names`, so "YES" chooses
    // index 1 of {"no", "yes"}; with no match `into` is left alone and the message lists every
    // name.
    Problem choice(std::span<const char* const> names, int& into) const {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (value.compare(QString::fromUtf8(names[i]), Qt::CaseInsensitive) == 0) {
                into = static_cast<int>(i);
                return std::nullopt;
            }
        }
        QStringList known;
        for (const char* name : names) {
            known << QString::fromUtf8(name);
        }
        return refused(option, value, QStringLiteral("не одно из: ") + known.join(", "));
    }
};

Problem readLamp(const Reading& r) {
    // "all" switches the lamp filter off. Capacity's flag means the opposite of the other two
    // reports' flags, so it is set to `all` rather than to `!all`. The default branch serves
    // Employees, the only other report the table allows for --lamp.
    const bool all = r.value == QLatin1String("all");
    switch (r.request.report) {
        case ExportedReport::Events:
            r.request.events.checkNum = !all;
            return all ? std::nullopt : r.text(r.request.events.lampNumber);
        case ExportedReport::Capacity:
            r.request.capacity.checkAll = all;
            return all ? std::nullopt : r.text(r.request.capacity.lampNumber);
        default:
            r.request.employees.checkIndn = !all;
            return all ? std::nullopt : r.text(r.request.employees.individualNumber);
    }
}

Problem readDate(const Reading& r, QDate EventFilter::*events, QDate CapacityFilter::*capacity,
                 QDate RemovedLampsFilter::*removed) {
    // The member pointers say which field of each report's filter this option fills; the default
    // branch serves Removed, the third report these options allow.
    switch (r.request.report) {
        case ExportedReport::Events:
            return r.date(r.request.events.*events);
        case ExportedReport::Capacity:
            return r.date(r.request.capacity.*capacity);
        default:
            return r.date(r.request.removed.*removed);
    }
}

Problem readTime(const Reading& r, std::string EventFilter::*events,
                 std::string RemovedLampsFilter::*removed) {
    // Only the event report has a check flag for times; the removed-lamps filter takes the time as
    // it is.
    if (r.request.report == ExportedReport::Events) {
        r.request.events.checkTim = true;
        return r.time(r.request.events.*events);
    }
    return r.time(r.request.removed.*removed);
}

// The battery filters, which the condition report and the plan share.
BatteryFilter& batteryFilter(ExportRequest& request) {
    // The plan keeps its battery filters inside its own filter, while the condition report's
    // filter is the battery filter itself.
    return request.report == ExportedReport::Plan ? request.plan.battery : request.condition;
}

// A limit of the condition report, which its check box turns on; the plan always applies them.
Problem readLimit(const Reading& r, bool BatteryFilter::*check, std::string BatteryFilter::*text) {
    BatteryFilter& filter = batteryFilter(r.request);
    // The flag is written true for the condition report and false for the plan, on each reading.
    filter.*check = r.request.report == ExportedReport::Condition;
    return r.text(filter.*text);
}

Problem readStation(const Reading& r) {
    // Employees has its own station field; the condition report and the plan write the shared
    // battery filter's station text.
    if (r.request.report == ExportedReport::Employees) {
        return r.checkedText(r.request.employees.checkSt, r.request.employees.station);
    }
    BatteryFilter& filter = batteryFilter(r.request);
    return r.checkedText(filter.checkSt, filter.stationText);
}

Problem readSort(const Reading& r) {
    static const char* const kSorts[] = {"date", "date-desc", "lamp", "lamp-desc"};
    int sort = 0;
    if (Problem problem = r.choice(kSorts, sort)) {
        return problem;
    }
    // Index 0..3 of kSorts: odd indexes are the descending orders and the last two sort by lamp.
    // For example "lamp-desc" is index 3, which gives radioSort 1 and sortInd true.
    auto apply = [sort](auto& filter) {
        filter.radioSort = sort % 2;
        filter.sortInd = sort >= 2;
    };
    if (r.request.report == ExportedReport::Events) {
        apply(r.request.events);
    } else {
        apply(r.request.capacity);
    }
    return std::nullopt;
}

// Event codes as the window's list shows them, in hexadecimal: "3009,3001".
Problem readCodes(const Reading& r) {
    static const QRegularExpression hexCode(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    const std::vector<std::string>& items = eventListItems();
    std::vector<int>& checked = r.request.events.checkedItems;
    // Clearing first makes a repeated --codes replace the earlier list instead of adding to it.
    checked.clear();
    for (const QString& code : r.value.split(',')) {
        const QString trimmed = code.trimmed();
        std::size_t item = 0;
        if (hexCode.match(trimmed).hasMatch()) {
            const std::uint32_t wanted = ParseEventCode(trimmed.toStdString());
            // Codes are compared by the value ParseEventCode gives, not as text; the stored number
            // is the item's position in the window's list.
            while (item < items.size() && ParseEventCode(items[item]) != wanted) {
                ++item;
            }
        } else {
            item = items.size();
        }
        // A piece that is not hex, is empty (as in "3009,") or is not in the list refuses the
        // whole option; a code given twice is stored twice.
        if (item == items.size()) {
            return refused(r.option, trimmed, QStringLiteral("не код события из списка окна"));
        }
        checked.push_back(static_cast<int>(item));
    }
    return std::nullopt;
}

Problem readShift(const Reading& r) {
    const std::optional<std::int64_t> shift = ParseShiftSeconds(r.value.toStdString());
    if (!shift) {
        return refused(r.option, r.value, QStringLiteral("не смена от 00:01 до 23:59"));
    }
    // The value is kept in seconds; the range is left to ParseShiftSeconds, whose refusal the
    // message describes.
    r.request.board.shiftSeconds = *shift;
    return std::nullopt;
}

Problem readLookBack(const Reading& r) {
    // The window's box: an hour to a year.
    bool whole = false;
    const int hours = r.value.toInt(&whole);
    // 24 * 365 = 8760 hours is the upper limit; for example "48" is stored as 48 * 3600 = 172800
    // seconds.
    if (!whole || hours < 1 || hours > 24 * 365) {
        return refused(r.option, r.value, QStringLiteral("не число часов от 1 до 8760"));
    }
    // The multiplication is done in 64 bits, although 8760 * 3600 = 31536000 would also fit in an
    // int.
    r.request.board.lookBackSeconds = static_cast<std::int64_t>(hours) * 3600;
    return std::nullopt;
}

// One filter option: `reports` is the bit mask of the reports that accept it, `valueName` and
// `help` appear only in the help text, and `read` checks the value and stores it.
struct FilterOption {
    const char* name;
    const char* valueName;
    unsigned reports;
    const char* help;
    std::function<Problem(const Reading&)> read;
};

const std::vector<FilterOption>& filterOptions() {
    // --type stores the chosen name's index in typeCode, so "all" is 0 and the list's order
    // decides the code.
    static const char* const kTypes[] = {"all", "ni-cd", "ni-mh", "li-ion", "доливной"};
    // Built once on first use; the order of the entries is the order of the help text.
    static const std::vector<FilterOption> options = {
        {"--from", "DATE", kEvents | kCapacity | kRemoved, "first day (removed: taken out from)",
         [](const Reading& r) {
             return readDate(r, &EventFilter::startDate, &CapacityFilter::startDate,
                             &RemovedLampsFilter::removedFrom);
         }},
        {"--to", "DATE", kEvents | kCapacity | kRemoved, "last day (removed: taken out until)",
         [](const Reading& r) {
             return readDate(r, &EventFilter::endDate, &CapacityFilter::endDate,
                             &RemovedLampsFilter::removedTo);
         }},
        {"--until", "DATE", kRemoved, "put back until this day",
         [](const Reading& r) { return r.date(r.request.removed.putBackUntil); }},
        {"--time-from", "HH:MM", kEvents | kRemoved, "from this time of day",
         [](const Reading& r) {
             return readTime(r, &EventFilter::startTime, &RemovedLampsFilter::fromTime);
         }},
        {"--time-to", "HH:MM", kEvents | kRemoved, "until this time of day",
         [](const Reading& r) {
             return readTime(r, &EventFilter::endTime, &RemovedLampsFilter::toTime);
         }},
        {"--until-time", "HH:MM", kRemoved, "put back until this time of the --until day",
         [](const Reading& r) { return r.time(r.request.removed.untilTime); }},
        {"--lamp", "NUMBER", kEvents | kCapacity | kEmployees,
         "the lamp's individual number; \"all\" for every lamp", readLamp},
        {"--codes", "CODE,...", kEvents, "only these event codes, hexadecimal (3009,3001)",
         readCodes},
        {"--sort", "ORDER", kEvents | kCapacity, "date, date-desc, lamp or lamp-desc", readSort},
        {"--last", "yes|no", kCapacity, "only the latest test of each battery (default yes)",
         [](const Reading& r) {
             static const char* const kAnswers[] = {"no", "yes"};
             // `last` starts at 1 and choice leaves it there on a refusal, so checkLast ends up
             // true; a refusal ends parsing anyway.
             int last = 1;
             Problem problem = r.choice(kAnswers, last);
             r.request.capacity.checkLast = last == 1;
             return problem;
         }},
        {"--station", "N", kCondition | kPlan | kEmployees, "only this charging station",
         readStation},
        {"--type", "TYPE", kCondition | kPlan, "all, ni-cd, ni-mh, li-ion or доливной",
         [](const Reading& r) { return r.choice(kTypes, batteryFilter(r.request).typeCode); }},
        {"--capacity-below", "PERCENT", kCondition | kPlan, "capacity limit (default 80)",
         [](const Reading& r) {
             return readLimit(r, &BatteryFilter::checkCbat, &BatteryFilter::capacityText);
         }},
        {"--cycles-above", "N", kCondition | kPlan, "charge cycle limit (default 300)",
         [](const Reading& r) {
             return readLimit(r, &BatteryFilter::checkCk, &BatteryFilter::cyclesText);
         }},
        {"--age-above", "YEARS", kCondition | kPlan, "service life limit (default 2.0)",
         [](const Reading& r) {
             return readLimit(r, &BatteryFilter::checkTm, &BatteryFilter::ageText);
         }},
        {"--horizon", "MONTHS", kPlan, "months ahead (default 12)",
         [](const Reading& r) { return r.text(r.request.plan.horizonText); }},
        {"--tabnum", "N", kEmployees, "personnel number",
         [](const Reading& r) {
             return r.checkedText(r.request.employees.checkWnom,
                                  r.request.employees.personnelNumber);
         }},
        {"--section", "N", kEmployees, "section",
         [](const Reading& r) {
             return r.checkedText(r.request.employees.checkUc, r.request.employees.section);
         }},
        {"--team", "N", kEmployees, "team",
         [](const Reading& r) {
             return r.checkedText(r.request.employees.checkBr, r.request.employees.team);
         }},
        {"--surname", "TEXT", kEmployees, "surname",
         [](const Reading& r) {
             return r.checkedText(r.request.employees.checkFam, r.request.employees.surname);
         }},
        {"--shift", "HH:MM", kBoard, "overdue after this long out (default 08:30)", readShift},
        {"--lookback", "HOURS", kBoard, "look-back window (default 24)", readLookBack},
    };
    return options;
}

Problem readFormat(const Reading& r) {
    static const char* const kFormats[] = {"xlsx", "xls", "pdf", "txt"};
    int format = 0;
    // The index is cast to ExportFormat, so kFormats must list the formats in the enum's order; a
    // refused value leaves index 0.
    Problem problem = r.choice(kFormats, format);
    r.request.format = static_cast<ExportFormat>(format);
    return problem;
}

// The first line of the file, its line break dropped.
Problem readPasswordFile(const Reading& r) {
    QFile file(r.value);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(r.option, r.value,
                       QStringLiteral("файл не прочитан: ") + file.errorString());
    }
    // readLine keeps the line break; the loop drops any mix of '\n' and '\r' at the end, so
    // "secret\r\n" becomes "secret". An empty file gives an empty password.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    const QString password = QString::fromUtf8(line);
    cp1251::Encoded encoded = cp1251::fromQString(password);
    if (!encoded.ok()) {
        return refused(r.option, r.value,
                       QStringLiteral("пароль содержит символы, которых нет в кодировке базы"));
    }
    r.request.credentials.password = std::move(encoded.bytes);
    return std::nullopt;
}

// An option that every report accepts; `shortName` may be null when there is no short form.
struct CommonOption {
    const char* name;
    const char* shortName;
    std::function<Problem(const Reading&)> read;
};

const std::vector<CommonOption>& commonOptions() {
    static const std::vector<CommonOption> options = {
        {"--format", nullptr, readFormat},
        {"--output", "-o",
         [](const Reading& r) {
             // The file name is kept as a QString, unencoded, unlike the values that are sent to
             // the database.
             r.request.file = r.value;
             return Problem();
         }},
        {"--host", nullptr, [](const Reading& r) { return r.text(r.request.credentials.host); }},
        {"--user", nullptr, [](const Reading& r) { return r.text(r.request.credentials.user); }},
        {"--password-file", nullptr, readPasswordFile},
    };
    return options;
}

std::optional<ExportedReport> reportNamed(const QString& name) {
    // The comparison is case-sensitive: "Events" is not a report name.
    for (const ReportName& known : kReports) {
        if (name == QLatin1String(known.name)) {
            return known.report;
        }
    }
    return std::nullopt;
}

QString reportNames() {
    QStringList names;
    for (const ReportName& known : kReports) {
        names << QLatin1String(known.name);
    }
    return names.join(", ");
}

// The option's name and its value, given as "--name value" or "--name=value"; moves `at` past
// what it took.
struct Given {
    QString name;
    std::optional<QString> value;
};
// "--to=today" is split at the first '='. Only names beginning with "--" are split, and only when
// '=' is not the first character, so "-o=x" stays whole and is later refused as unknown. Otherwise
// the next argument is taken as the value, whatever it looks like, and a last argument has no
// value.
Given takeOption(const QStringList& arguments, qsizetype& at) {
    const QString& argument = arguments[at++];
    if (const qsizetype equals = argument.indexOf('='); argument.startsWith("--") && equals > 0) {
        return {argument.left(equals), argument.mid(equals + 1)};
    }
    if (at < arguments.size()) {
        return {argument, arguments[at++]};
    }
    return {argument, std::nullopt};
}

Problem applyOption(ExportRequest& request, const Given& given, const QDate& today,
                    bool& passwordFileGiven) {
    const std::string name = given.name.toStdString();
    // Dereferences the value, so it may only be called after the missing-value checks below.
    auto reading = [&](const char* option) {
        return Reading{request, option, *given.value, today};
    };
    // Common options are tried before filters, so a filter can never take the name of a common
    // option.
    for (const CommonOption& option : commonOptions()) {
        if (name == option.name || (option.shortName && name == option.shortName)) {
            if (!given.value) {
                return QStringLiteral("аргумент %1: нет значения").arg(given.name);
            }
            // The flag records that a password file was named, even when reading it then fails;
            // that failure stops parsing anyway.
            passwordFileGiven = passwordFileGiven || name == "--password-file";
            return option.read(reading(option.name));
        }
    }
    for (const FilterOption& option : filterOptions()) {
        if (name != option.name) {
            continue;
        }
        // A filter known to another report gets its own message rather than the unknown-argument
        // one.
        if ((option.reports & bit(request.report)) == 0) {
            return QStringLiteral("аргумент %1: у этого отчёта нет такого фильтра").arg(given.name);
        }
        if (!given.value) {
            return QStringLiteral("аргумент %1: нет значения").arg(given.name);
        }
        return option.read(reading(option.name));
    }
    return QStringLiteral("неизвестный аргумент %1").arg(given.name);
}

}  // namespace

std::variant<ExportRequest, ArgumentError> ParseExportArguments(
    const QStringList& arguments, const QDate& today, const QString& environmentPassword) {
    ExportRequest request;
    // The report must come first; an option in first place means that no report was named.
    if (arguments.isEmpty() || arguments.front().startsWith('-')) {
        return ArgumentError{QStringLiteral("не указан отчёт (%1)").arg(reportNames())};
    }
    const std::optional<ExportedReport> report = reportNamed(arguments.front());
    if (!report) {
        return ArgumentError{QStringLiteral("неизвестный отчёт %1 (есть: %2)")
                                 .arg(arguments.front(), reportNames())};
    }
    request.report = *report;
    // The windows start their last day at today.
    request.events.endDate = today;
    request.capacity.endDate = today;

    bool formatGiven = false;
    bool passwordFileGiven = false;
    qsizetype at = 1;
    while (at < arguments.size()) {
        const QString& argument = arguments[at];
        // Checked before takeOption so that neither "--password" nor "--password=…" is ever read
        // as a value.
        if (argument == QLatin1String("--password") || argument.startsWith("--password=")) {
            return ArgumentError{QStringLiteral(
                "аргумент --password не принимается: пароль в командной строке видят все "
                "пользователи машины (ps, /proc). Дайте его файлом --password-file или в "
                "переменной окружения ORV_PASSWORD")};
        }
        // --notes takes no value, so it is handled here rather than by takeOption, which would
        // take the next argument as its value.
        if (argument == QLatin1String("--notes")) {
            request.notesInText = true;
            ++at;
            continue;
        }
        const Given given = takeOption(arguments, at);
        formatGiven = formatGiven || given.name == QLatin1String("--format");
        // Options are applied in the order given, so a repeated option overwrites the earlier one;
        // parsing stops at the first problem.
        if (Problem problem = applyOption(request, given, today, passwordFileGiven)) {
            return ArgumentError{*problem};
        }
    }
    if (!formatGiven) {
        return ArgumentError{QStringLiteral("не указан аргумент --format")};
    }
    if (request.file.isEmpty()) {
        return ArgumentError{QStringLiteral("не указан аргумент -o (файл)")};
    }
    // The environment is used only when no --password-file was named; an empty or unset variable
    // gives an empty password.
    if (!passwordFileGiven) {
        cp1251::Encoded encoded = cp1251::fromQString(environmentPassword);
        if (!encoded.ok()) {
            return ArgumentError{QStringLiteral(
                "ORV_PASSWORD: пароль содержит символы, которых нет в кодировке базы")};
        }
        request.credentials.password = std::move(encoded.bytes);
    }
    return request;
}

QString ExportSynopsis() {
    // The usage line is fixed text and does not list the filters, which ExportOptionsHelp builds
    // from the table.
    return QStringLiteral(
        "REPORT [filters] --format xlsx|xls|pdf|txt -o FILE [--notes] [--host HOST[:PORT]] "
        "[--user USER] [--password-file FILE]");
}

QString ExportOptionsHelp() {
    QString help =
        QStringLiteral(
            "Writes a report without windows or a display, for cron or a systemd timer.\n"
            "REPORT: %1.\n"
            "The password is read from the first line of --password-file, otherwise from the\n"
            "environment variable ORV_PASSWORD; never from the command line.\n"
            "--notes puts the report's notes at the head of a txt file.\n"
            "--host defaults to 127.0.0.1 (without a port: MYSQL_TCP_PORT or 3306), --user to "
            "root.\n"
            "Dates: YYYY-MM-DD, today, yesterday or -Nd (N days ago).\n"
            "Filters (the report window's defaults apply to those not given):\n")
            .arg(reportNames());
    // Each filter line lists the reports whose bit is set in its mask, in kReports order, for
    // example "[events, capacity, removed]" for --from.
    for (const FilterOption& option : filterOptions()) {
        QStringList reports;
        for (const ReportName& known : kReports) {
            if (option.reports & bit(known.report)) {
                reports << QLatin1String(known.name);
            }
        }
        help += QStringLiteral("  %1 %2\n      %3 [%4]\n")
                    .arg(QLatin1String(option.name), QLatin1String(option.valueName),
                         QString::fromUtf8(option.help), reports.join(", "));
    }
    help += QStringLiteral(
        "Exit status: 0 written, 2 bad arguments, 3 no connection, 4 the file could not be\n"
        "written, 5 the statement failed.\n");
    return help;
}

}  // namespace orv::report
