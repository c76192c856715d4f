/*
 * Maps the station's event codes to their Russian names, formats and parses codes in hexadecimal,
 * and supplies the event window's code list, all texts in Windows-1251. Both tables are converted
 * from UTF-8 once, on first use, into function-local statics. The code table is sorted so that
 * lookups can binary search it. The list items carry the code as leading hexadecimal digits, which
 * ParseEventCode reads back, so the list and the parser must agree on that form.
 */
#include "event_codes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "cp1251_codec.h"

namespace orv::report {
namespace {

// Converts a table text while its table is being built. A text with a character outside
// Windows-1251 throws, and the exception leaves the first call to codeTable or eventListItems. A
// static whose initializer throws stays uninitialized, so the next call tries again.
std::string toCp1251(const char* utf8) {
    std::optional<std::string> bytes = cp1251::fromUtf8(utf8);
    if (!bytes) {
        throw std::logic_error(std::string("event text not representable in Windows-1251: ") +
                               utf8);
    }
    return *std::move(bytes);
}

// One entry of the name table: the code as the server writes it, and its name in UTF-8.
struct CodeText {
    std::uint32_t code;
    const char* utf8;
};

// Kept in the order the station's documentation lists them, which groups alarms with their end.
constexpr std::array<CodeText, 58> kCodeTexts = {{
    {0x1040, "ПОТЕРЯ СВЯЗИ"},
    {0x2040, "ВОССТАНОВЛЕНА СВЯЗЬ"},
    {0x1001, "АВАРИЯ ПИТАНИЯ"},
    {0x2001, "ВОССТАНОВЛЕНО ПИТАНИЕ"},
    {0x1002, "АВАРИЯ ЗАР.ПИТАНИЯ"},
    {0x2002, "ВОССТАНОВЛЕНО ЗАР.ПИТАНИЕ"},
    {0x1003, "АВАРИЯ-РАЗРЯД(ОБРЫВ ЦЕПИ) "},
    {0x2003, "ВОССТАНОВЛЕНО-РАЗРЯД (ОБРЫВ ЦЕПИ)"},
    {0x1004, "АВАРИЯ-РАЗРЯД.К(ОБРЫВ ЦЕПИ) "},
    {0x2004, "ВОССТАНОВЛЕНО-РАЗРЯД.К (ОБРЫВ ЦЕПИ)"},
    {0x1005, "АВАРИЯ-ЗАРЯД(ОБРЫВ ЦЕПИ) "},
    {0x2005, "ВОССТАНОВЛЕНО-ЗАРЯД(ОБРЫВ ЦЕПИ)"},
    {0x1006, "АВАРИЯ-ЗАРЯД(УМЕНЬШЕНИЕ ТОКА) "},
    {0x2006, "ВОССТАНОВЛЕНО-ЗАРЯД(УМЕНЬШЕНИЕ ТОКА)"},
    {0x1007, "АВАРИЯ-ЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ) "},
    {0x2007, "ВОССТАНОВЛЕНО-ЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ)"},
    {0x1008, "АВАРИЯ-БАТАРЕЯ(НИЗКОЕ НАПРЯЖЕНИЕ) "},
    {0x2008, "ВОССТАНОВЛЕНО-БАТАРЕЯ(НИЗКОЕ НАПРЯЖЕНИЕ)"},
    {0x1009, "АВАРИЯ-ПОДЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ) "},
    {0x2009, "ВОССТАНОВЛЕНО-ПОДЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ)"},
    {0x1011, "АВАРИЯ-ЕМКОСТЬ БАТАРЕИ <80%Cном "},
    {0x2011, "ВОССТАНОВЛЕНО-ЕМКОСТЬ БАТАРЕИ"},
    {0x4011, "СБРОШЕНО АВАРИЯ-ЕМКОСТЬ БАТАРЕИ <80%Cном "},
    {0x1010, "АВАРИЯ-ПРЕВЫШЕНО ВРЕМЯ ЗАРЯДА "},
    {0x2010, "ВОССТАНОВЛЕНО-ПРЕВЫШЕНИЕ ВРЕМЕНИ ЗАРЯДА"},
    {0x4010, "СБРОШЕНО ПРЕВЫШЕНИЕ ВРЕМЕНИ ЗАРЯДА"},
    {0x1012, "АВАРИЯ-НИЗКОЕ К.НАПРЯЖЕНИЕ БАТАРЕИ "},
    {0x2012, "ВОССТАНОВЛЕНО- К.НАПРЯЖЕНИЕ БАТАРЕИ"},
    {0x4012, "СБРОШЕНО АВАРИЯ-НИЗКОЕ К.НАПРЯЖЕНИЕ БАТАРЕИ "},
    {0x1014, "АВАРИЯ-РАЗРЯД ТОК МЕНЬШЕ НОРМЫ "},
    {0x2014, "ВОССТАНОВЛЕНО- РАЗРЯД ТОК МЕНЬШЕ НОРМЫ"},
    {0x1015, "АВАРИЯ-ЗАРЯД ТОК МЕНЬШЕ НОРМЫ "},
    {0x2015, "ВОССТАНОВЛЕНО- ЗАРЯД ТОК МЕНЬШЕ НОРМЫ"},
    {0x2020, "КОНТРОЛЛЕР ВКЛЮЧЕН"},
    {0x3001, "ПОДКЛЮЧЕНА БАТАРЕЯ"},
    {0x3002, "РАЗРЯД"},
    {0x3402, "РАЗРЯД ВЫПОЛНЕН"},
    {0x3102, "КОНТР. РАЗРЯД"},
    {0x3202, "КОНТРОЛЬ БАТАРЕИ"},
    {0x3502, "К. РАЗРЯД ВЫПОЛНЕН"},
    {0x3004, "ЗАРЯД"},
    {0x3404, "ЗАРЯД ВЫПОЛНЕН"},
    {0x3006, "ПОДЗАРЯД"},
    {0x3008, "КОНТРОЛЬ БАТАРЕИ ВЫПОЛНЕН"},
    {0x3108, "ГОТОВ"},
    {0x3009, "СНЯТИЕ"},
    {0x3010, "ПУСК"},
    {0x3011, "ПУСК(ЦИКЛ)"},
    {0x3015, "ОСТАНОВЛЕН"},
    {0x3030, "ПУСК-ОПЕРАТОР"},
    {0x3031, "ПУСК(ЦИКЛ)-ОПЕРАТОР"},
    {0x3035, "ОСТАНОВЛЕН-ОПЕРАТОР"},
    {0x3050, "ИЗМЕНЁН РЕЖИМ ЗАРЯДА"},
    {0x4001, "ПУСК СЕРВЕРА"},
    {0x4000, "СЕРВЕР ОСТАНОВЛЕН"},
    {0x5000, "СОСТОЯНИЕ СВОБОДЕН"},
    {0x5001, "СОСТОЯНИЕ ПОДКЛЮЧЕН"},
    {0x5002, "СОСТОЯНИЕ  НЕТ СВЯЗИ"},
}};

// The window's own wording, which differs from the code texts for some entries.
constexpr std::array<const char*, 50> kListItems = {
    "1001 \"АВАРИЯ ПИТАНИЯ\"",
    "2001 \"ВОССТАНОВЛЕНО ПИТАНИЕ\"",
    "1002 \"АВАРИЯ ЗАР.ПИТАНИЯ\"",
    "2002  \"ВОССТАНОВЛЕНО ЗАР.ПИТАНИЕ\"",
    "1003  \"АВАРИЯ-РАЗРЯД (ОБРЫВ ЦЕПИ)\"",
    "2003 \"ВОССТАНОВЛЕНО-РАЗРЯД (ОБРЫВ ЦЕПИ)\"",
    "1004 \"АВАРИЯ-РАЗРЯД.К(ОБРЫВ ЦЕПИ) \"",
    "2004 \"ВОССТАНОВЛЕНО-РАЗРЯД.К (ОБРЫВ ЦЕПИ)\"",
    "1005 \"АВАРИЯ-ЗАРЯД(ОБРЫВ ЦЕПИ) \"",
    "2005 \"ВОССТАНОВЛЕНО-ЗАРЯД(ОБРЫВ ЦЕПИ)\"",
    "1006 \"АВАРИЯ-ЗАРЯД(УМЕНЬШЕНИЕ ТОКА) \"",
    "2006 \"ВОССТАНОВЛЕНО-ЗАРЯД(УМЕНЬШЕНИЕ ТОКА)\"",
    "1007 \"АВАРИЯ-ЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ) \"",
    "2007 \"ВОССТАНОВЛЕНО-ЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ)\"",
    "1008 \"АВАРИЯ-БАТАРЕЯ(НИЗКОЕ НАПРЯЖЕНИЕ) \"",
    "2008 \"ВОССТАНОВЛЕНО-БАТАРЕЯ(НИЗКОЕ НАПРЯЖЕНИЕ)\"",
    "1009 \"АВАРИЯ-ПОДЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ) \"",
    "2009 \"ВОССТАНОВЛЕНО-ПОДЗАРЯД(ЗАМЫКАНИЕ ЦЕПИ)\"",
    "1010 \"АВАРИЯ-ПРЕВЫШЕНО ВРЕМЯ ЗАРЯДА \"",
    "2010 \"ВОССТАНОВЛЕНО-ПРЕВЫШЕНИЕ ВРЕМЕНИ ЗАРЯДА\"",
    "4010 \"СБРОШЕНО ПРЕВЫШЕНИЕ ВРЕМЕНИ ЗАРЯДА\"",
    "1011 \"АВАРИЯ-ЕМКОСТЬ БАТАРЕИ <80%Cном \"",
    "2011 \"ВОССТАНОВЛЕНО-ЕМКОСТЬ БАТАРЕИ\"",
    "4011 \"СБРОШЕНО АВАРИЯ-ЕМКОСТЬ БАТАРЕИ <80%Cном \"",
    "1012 \"АВАРИЯ-НИЗКОЕ НАПРЯЖЕНИЕ БАТАРЕИ \"",
    "2012 \"ВОССТАНОВЛЕНО- НАПРЯЖЕНИЕ БАТАРЕИ\"",
    "4012 \"СБРОШЕНО АВАРИЯ-НИЗКОЕ НАПРЯЖЕНИЕ БАТАРЕИ \"",
    "1014 \"АВАРИЯ-РАЗРЯД ТОК МЕНЬШЕ НОРМЫ \"",
    "2014 \"ВОССТАНОВЛЕНО- РАЗРЯД ТОК МЕНЬШЕ НОРМЫ\"",
    "1015 \"АВАРИЯ-ЗАРЯД ТОК МЕНЬШЕ НОРМЫ \"",
    "2015 \"ВОССТАНОВЛЕНО- ЗАРЯД ТОК МЕНЬШЕ НОРМЫ\"",
    "2020 \"КОНТРОЛЛЕР ВКЛЮЧЕН\"",
    "3001 \"ПОДКЛЮЧЕНА БАТАРЕЯ\"",
    "3002 \"РАЗРЯД\"",
    "3402 \"РАЗРЯД ВЫПОЛНЕН\"",
    "3102 \"КОНТРОЛЬ БАТАРЕИ\"",
    "3502 \"К. РАЗРЯД ВЫПОЛНЕН\"",
    "3004 \"ЗАРЯД\"",
    "3404 \"ЗАРЯД ВЫПОЛНЕН\"",
    "3006 \"ПОДЗАРЯД\"",
    "3008 \"КОНТРОЛЬ БАТАРЕИ ВЫПОЛНЕН\"",
    "3108 \"ГОТОВ\"",
    "3009 \"СНЯТИЕ\"",
    "3010 \"ПУСК\"",
    "3011 \"ПУСК(ЦИКЛ)\"",
    "3015 \"ОСТАНОВЛЕН\"",
    "3030  \"ПУСК-ОПЕРАТОР\"",
    "3031 \"ПУСК(ЦИКЛ)-ОПЕРАТОР\"",
    "3035 \"ОСТАНОВЛЕН-ОПЕРАТОР\"",
    "3050 \"ИЗМЕНЁН РЕЖИМ ЗАРЯДА\"",
};

using CodeTable = std::vector<std::pair<std::uint32_t, std::string>>;

// Built once from kCodeTexts and sorted by code, then by text. The source order follows the
// documentation rather than the numbers, and EventCodeText needs ascending codes for lower_bound.
const CodeTable& codeTable() {
    static const CodeTable table = [] {
        CodeTable sorted;
        sorted.reserve(kCodeTexts.size());
        for (const CodeText& entry : kCodeTexts) {
            sorted.emplace_back(entry.code, toCp1251(entry.utf8));
        }
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return table;
}

// Value of one hexadecimal digit in either case, or -1 for any other character, which ends a
// number in ParseEventCode.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The six characters isspace treats as blank in the C locale, tested directly so the result does
// not depend on the current locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// Binary search of the sorted table. An absent code, such as 0x1013, returns a reference to the
// shared empty string. Callers may keep that reference, because both it and the table live to
// program end.
const std::string& EventCodeText(std::uint32_t code) {
    static const std::string kUnknown;
    const CodeTable& table = codeTable();
    const auto found = std::lower_bound(table.begin(), table.end(), code,
                                        [](const std::pair<std::uint32_t, std::string>& entry,
                                           std::uint32_t c) { return entry.first < c; });
    return found != table.end() && found->first == code ? found->second : kUnknown;
}

// Precision 4 pads with zeros, so 0x12 gives "0012"; the buffer holds the eight digits a 32-bit
// code can need.
std::string FormatEventCode(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%4.4X", static_cast<unsigned>(code));
    return text;
}

// Skips blanks, reads an optional sign, skips a 0x prefix only when a hex digit follows, then
// reads digits up to the first non-digit. For example, the list item 3009 "СНЯТИЕ" stops at the
// blank and gives 0x3009, which is 12297.
std::uint32_t ParseEventCode(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" with no digit after it is not a prefix: the 0 is read, parsing stops at x, and the
    // result is 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        hexDigitValue(text[i + 2]) >= 0) {
        i += 2;
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0) {
            break;
        }
        // Clamping at every step keeps value from wrapping in 64 bits, so a long run of digits
        // ends at 0xFFFFFFFF.
        value = std::min<std::uint64_t>(value * 16 + static_cast<unsigned>(digit), 0xFFFFFFFFu);
    }
    const auto code = static_cast<std::uint32_t>(value);
    // "%x" stores a negated value modulo 2^32, as strtoul does.
    return negative ? static_cast<std::uint32_t>(0u - code) : code;
}

// Converted once, in kListItems order, so an index checked in the window selects the same item
// here.
const std::vector<std::string>& eventListItems() {
    static const std::vector<std::string> items = [] {
        std::vector<std::string> converted;
        converted.reserve(kListItems.size());
        for (const char* item : kListItems) {
            converted.push_back(toCp1251(item));
        }
        return converted;
    }();
    return items;
}

}  // namespace orv::report
