/*
 * Converts between Windows-1251 bytes and Unicode. A 128-entry table gives the code points of the
 * upper half of the bytes, and a reverse table, built once on first use, maps code points back to
 * bytes. Decoding goes byte by byte into a QString or UTF-8. Encoding walks a QString by code
 * point, joining surrogate pairs, and either collects the characters it cannot hold or puts a
 * replacement byte in their place. fromUtf8 decodes through QString and then applies the strict
 * encoding.
 */
#include "cp1251_codec.h"

#include <array>
#include <cstdint>

namespace orv::cp1251 {
namespace {

// Code points of the bytes 0x80-0xFF; the lower half is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The highest code point Windows-1251 holds is U+2122 (trade mark sign).
constexpr char32_t kHighestCodePoint = 0x2122;

// Indexed by code point. held is needed because a zero in byteOf is also the real byte for U+0000.
struct ReverseTable {
    std::array<std::uint8_t, kHighestCodePoint + 1> byteOf{};
    std::array<bool, kHighestCodePoint + 1> held{};

    ReverseTable() {
        // Indexing by unit relies on every table value being at most kHighestCodePoint; the one
        // unassigned byte is skipped.
        for (unsigned byte = 0; byte < 0x100; ++byte) {
            if (isAssigned(static_cast<unsigned char>(byte))) {
                const char16_t unit = toUnicode(static_cast<unsigned char>(byte));
                byteOf[unit] = static_cast<std::uint8_t>(byte);
                held[unit] = true;
            }
        }
    }
};

const ReverseTable& reverseTable() {
    // Built on the first call only; C++ runs this initialisation once even when several threads
    // call at the same time.
    static const ReverseTable table;
    return table;
}

std::optional<unsigned char> byteFor(char32_t codePoint) {
    const ReverseTable& table = reverseTable();
    // The range test comes before indexing. It also rejects U+FFFD, so that character never
    // encodes back to the unassigned byte.
    if (codePoint > kHighestCodePoint || !table.held[codePoint]) {
        return std::nullopt;
    }
    return table.byteOf[codePoint];
}

// Writes at most three bytes, enough for any char16_t value. Example: U+0410 gives 0xC0|0x10 =
// 0xD0, then 0x80|0x10 = 0x90.
void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Calls sink(codePoint) for every character of the text; a lone surrogate reads as itself.
template <typename Sink>
void forEachCodePoint(const QString& text, Sink sink) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A joined pair lies above U+FFFF, so byteFor never holds it.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            sink(QChar::surrogateToUcs4(unit, text.at(i + 1)));
            ++i;
        } else {
            sink(static_cast<char32_t>(unit.unicode()));
        }
    }
}

}  // namespace

char16_t toUnicode(unsigned char byte) {
    return byte < 0x80 ? static_cast<char16_t>(byte) : kUpperHalf[byte - 0x80];
}

bool isAssigned(unsigned char byte) {
    return toUnicode(byte) != kReplacementCharacter;
}

QString toQString(std::string_view bytes) {
    // Each byte becomes exactly one UTF-16 unit, so the size is known and every slot is written.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        *out++ = QChar(toUnicode(static_cast<unsigned char>(byte)));
    }
    return text;
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    // Cyrillic takes two UTF-8 bytes. Some punctuation takes three, so the string may still grow.
    out.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        appendUtf8(out, toUnicode(static_cast<unsigned char>(byte)));
    }
    return out;
}

Encoded fromQString(const QString& text) {
    Encoded result;
    result.bytes.reserve(static_cast<std::size_t>(text.size()));
    forEachCodePoint(text, [&](char32_t codePoint) {
        if (const auto byte = byteFor(codePoint)) {
            result.bytes += static_cast<char>(*byte);
            return;
        }
        result.bytes += '?';
        // contains() keeps each character once, in order of first appearance, at the cost of a
        // linear search for every unheld character.
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (!result.unencodable.contains(character)) {
            result.unencodable += character;
        }
    });
    return result;
}

std::string fromQStringReplacing(const QString& text, char replacement) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    forEachCodePoint(text, [&](char32_t codePoint) {
        const auto byte = byteFor(codePoint);
        bytes += byte ? static_cast<char>(*byte) : replacement;
    });
    return bytes;
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // QString::fromUtf8 turns invalid sequences into U+FFFD, so any U+FFFD refuses the text,
    // including one written in the source itself.
    if (text.contains(QChar(kReplacementCharacter))) {
        return std::nullopt;
    }
    Encoded encoded = fromQString(text);
    if (!encoded.ok()) {
        return std::nullopt;
    }
    // Moves the bytes out instead of copying them.
    return std::move(encoded.bytes);
}

}  // namespace orv::cp1251
