/*
 * Holds the word lists for generated staff names as UTF-8 literals and converts them once, inside
 * the NameBook singleton, into Windows-1251 byte strings kept in vectors. The constructor runs
 * every entry through toStationBytes, which throws std::logic_error for an entry the code page
 * cannot hold, so a bad literal fails on the first call of instance() rather than when it would be
 * written. draw then takes a surname, a first name and a patronymic from the caller's RandomStream
 * and uses the male or female form of each.
 */
#include "name_book.h"

#include <stdexcept>
#include <string_view>

#include "cp1251_codec.h"

namespace orv::gen {
namespace {

// The two spellings of one word, as views of the UTF-8 literals; NameBook's private Forms holds
// the converted copies.
struct FormsText {
    std::string_view male;
    std::string_view female;
};

// Surnames with one form for both sexes carry the same text in both fields, so draw never has to
// treat them differently.
constexpr FormsText kSurnames[] = {
    {"Иванов", "Иванова"},        {"Петров", "Петрова"},      {"Сидоров", "Сидорова"},
    {"Кузнецов", "Кузнецова"},    {"Смирнов", "Смирнова"},    {"Попов", "Попова"},
    {"Васильев", "Васильева"},    {"Соколов", "Соколова"},    {"Михайлов", "Михайлова"},
    {"Новиков", "Новикова"},      {"Фёдоров", "Фёдорова"},    {"Морозов", "Морозова"},
    {"Волков", "Волкова"},        {"Алексеев", "Алексеева"},  {"Лебедев", "Лебедева"},
    {"Семёнов", "Семёнова"},      {"Егоров", "Егорова"},      {"Павлов", "Павлова"},
    {"Козлов", "Козлова"},        {"Степанов", "Степанова"},  {"Николаев", "Николаева"},
    {"Орлов", "Орлова"},          {"Андреев", "Андреева"},    {"Макаров", "Макарова"},
    {"Никитин", "Никитина"},      {"Захаров", "Захарова"},    {"Зайцев", "Зайцева"},
    {"Соловьёв", "Соловьёва"},    {"Борисов", "Борисова"},    {"Яковлев", "Яковлева"},
    {"Григорьев", "Григорьева"},  {"Романов", "Романова"},    {"Воробьёв", "Воробьёва"},
    {"Ильин", "Ильина"},          {"Фомин", "Фомина"},        {"Галкин", "Галкина"},
    {"Ковальский", "Ковальская"}, {"Жуковский", "Жуковская"}, {"Вишневский", "Вишневская"},
    {"Белецкий", "Белецкая"},     {"Шевченко", "Шевченко"},   {"Бондаренко", "Бондаренко"},
    {"Ткаченко", "Ткаченко"},     {"Коваленко", "Коваленко"}, {"Кравчук", "Кравчук"},
    {"Мельничук", "Мельничук"},   {"Савчук", "Савчук"},       {"Литвиненко", "Литвиненко"},
    {"Руденко", "Руденко"},       {"Лысенко", "Лысенко"},
};

// Entries are picked by index over the whole list, so adding or reordering names changes which
// name a given seed yields.
constexpr std::string_view kMaleFirstNames[] = {
    "Александр", "Алексей", "Анатолий", "Андрей",   "Антон",      "Борис",    "Вадим",   "Валерий",
    "Василий",   "Виктор",  "Виталий",  "Владимир", "Вячеслав",   "Геннадий", "Георгий", "Григорий",
    "Дмитрий",   "Евгений", "Иван",     "Игорь",    "Константин", "Леонид",   "Михаил",  "Николай",
    "Олег",      "Павел",   "Пётр",     "Роман",    "Сергей",     "Степан",   "Юрий",    "Ярослав",
};

constexpr std::string_view kFemaleFirstNames[] = {
    "Анна",    "Валентина", "Вера",  "Галина", "Екатерина", "Елена",   "Ирина", "Людмила", "Марина",
    "Наталья", "Нина",      "Ольга", "Оксана", "Светлана",  "Татьяна", "Юлия",  "Лариса",  "Любовь",
};

constexpr FormsText kPatronymics[] = {
    {"Александрович", "Александровна"},
    {"Алексеевич", "Алексеевна"},
    {"Анатольевич", "Анатольевна"},
    {"Андреевич", "Андреевна"},
    {"Борисович", "Борисовна"},
    {"Васильевич", "Васильевна"},
    {"Викторович", "Викторовна"},
    {"Владимирович", "Владимировна"},
    {"Геннадьевич", "Геннадьевна"},
    {"Григорьевич", "Григорьевна"},
    {"Дмитриевич", "Дмитриевна"},
    {"Евгеньевич", "Евгеньевна"},
    {"Иванович", "Ивановна"},
    {"Игоревич", "Игоревна"},
    {"Леонидович", "Леонидовна"},
    {"Михайлович", "Михайловна"},
    {"Николаевич", "Николаевна"},
    {"Олегович", "Олеговна"},
    {"Павлович", "Павловна"},
    {"Петрович", "Петровна"},
    {"Сергеевич", "Сергеевна"},
    {"Степанович", "Степановна"},
    {"Юрьевич", "Юрьевна"},
    {"Ильич", "Ильинична"},
    {"Кузьмич", "Кузьминична"},
};

// Besides letters these use the numero sign and guillemets, which sit in the upper half of
// Windows-1251 as well and must survive the trip through the database.
constexpr std::string_view kRemarks[] = {
    "Стажёр",
    "Горный мастер",
    "Проходчик",
    "Электрослесарь подземный",
    "Переведён с участка №3",
    "Лампа выдана временно",
    "Машинист комбайна",
    "ГРОЗ 5 разряда",
    "«Резерв»",
    "Отпуск до 15-го",
};

constexpr std::string_view kParameterNotes[] = {
    "Заводские настройки",
    "Изменён ток заряда",
    "Новый тип аккумулятора",
    "После ремонта",
};

// cp1251::fromUtf8 gives no value when the text has a character outside the code page; moving out
// of the optional avoids copying the converted bytes.
std::string toStationBytes(std::string_view utf8) {
    std::optional<std::string> bytes = cp1251::fromUtf8(utf8);
    if (!bytes) {
        throw std::logic_error("a name list entry does not fit Windows-1251: " + std::string(utf8));
    }
    return *std::move(bytes);
}

// Keeps the source order, so an index into the result picks the same word as the same index into
// the literal array.
template <typename Texts>
std::vector<std::string> convertAll(const Texts& texts) {
    std::vector<std::string> converted;
    for (std::string_view text : texts) {
        converted.push_back(toStationBytes(text));
    }
    return converted;
}

// Forms is private to NameBook, so this helper outside the class deduces it from the vector
// instead of naming it. It appends, so it must fill each vector only once, from an empty start.
template <typename Pairs, typename Forms>
void convertPairs(const Pairs& pairs, std::vector<Forms>& into) {
    for (const FormsText& pair : pairs) {
        into.push_back({toStationBytes(pair.male), toStationBytes(pair.female)});
    }
}

}  // namespace

// A function-local static is built on the first call, once even with concurrent callers, and every
// later call returns that same object.
const NameBook& NameBook::instance() {
    static const NameBook book;
    return book;
}

NameBook::NameBook()
    : maleFirstNames_(convertAll(kMaleFirstNames)),
      femaleFirstNames_(convertAll(kFemaleFirstNames)),
      remarks_(convertAll(kRemarks)),
      parameterNotes_(convertAll(kParameterNotes)) {
    // Pairs are filled in the body because convertPairs appends to an existing vector instead of
    // returning one.
    convertPairs(kSurnames, surnames_);
    convertPairs(kPatronymics, patronymics_);
}

// Always makes three draws, in a fixed order, and the sex only selects the list or form, so the
// stream advances by three values either way. below maps next() onto [0, size): with the 50
// surnames, a next() of 2^63 gives index 25.
PersonName NameBook::draw(RandomStream& random, bool female) const {
    const Forms& surname = surnames_[random.below(surnames_.size())];
    const std::vector<std::string>& firstNames = female ? femaleFirstNames_ : maleFirstNames_;
    const std::string& firstName = firstNames[random.below(firstNames.size())];
    const Forms& patronymic = patronymics_[random.below(patronymics_.size())];
    // The chosen strings are copied into the returned PersonName, so the book itself is never
    // changed.
    return {female ? surname.female : surname.male, firstName,
            female ? patronymic.female : patronymic.male};
}

}  // namespace orv::gen
