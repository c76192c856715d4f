// The Windows-1251 codec, checked against the C library's own converter and the letters that
// matter to our users.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "cp1251_codec.h"

namespace orv {
namespace {

// Reference decoder built on the C library's iconv. The output buffer allows four bytes per input
// byte plus four, because each single CP1251 byte becomes one character of at most four UTF-8
// bytes. A refusal returns a marker text, so the comparing test shows it as a mismatch instead of
// stopping.
std::string systemCp1251ToUtf8(const std::string& bytes) {
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    std::string in = bytes, out(bytes.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    // iconv advances both pointers and lowers both counts, so after a successful call outLeft is
    // the unused tail that the resize below cuts off.
    const size_t converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<size_t>(-1)) {
        return "<iconv refused>";
    }
    out.resize(out.size() - outLeft);
    return out;
}

// Walks all 256 byte values except 0x98, which the codec reports as unassigned (see
// LettersOfTheUpperHalf), and checks both the std::string and the QString decoding paths against
// iconv.
TEST(Cp1251Codec, EveryAssignedByteDecodesAsTheSystemConverterDoes) {
    for (int byte = 0; byte <= 0xFF; ++byte) {
        if (byte == 0x98) {
            continue;
        }
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(cp1251::toUtf8(one), systemCp1251ToUtf8(one)) << "byte " << byte;
        EXPECT_EQ(cp1251::toQString(one).toStdString(), systemCp1251ToUtf8(one)) << "byte " << byte;
    }
}

TEST(Cp1251Codec, LettersOfTheUpperHalf) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    // Each case pairs one byte with its expected character. The 0x98 case expects U+FFFD, so the
    // codec decodes an unassigned byte to the replacement character rather than failing.
    const Case cases[] = {{0xB9, "№"}, {0x96, "–"}, {0xA8, "Ё"}, {0xB8, "ё"},      {0xC0, "А"},
                          {0xDF, "Я"}, {0xE0, "а"}, {0xFF, "я"}, {0x98, "\uFFFD"}, {0x88, "€"}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp1251::toUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
            << "byte " << int(c.byte);
    }
    EXPECT_FALSE(cp1251::isAssigned(0x98));
    EXPECT_TRUE(cp1251::isAssigned(0x00));
}

// Decodes the 255 assigned bytes, in ascending order, to one QString and encodes that back.
// Equality shows each byte decodes to a character that encodes to the same byte. If ok() fails,
// unencodable names the offending characters.
TEST(Cp1251Codec, EveryAssignedCharacterRoundTripsThroughQString) {
    std::string everyByte;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        if (byte != 0x98) {
            everyByte += static_cast<char>(byte);
        }
    }
    const cp1251::Encoded back = cp1251::fromQString(cp1251::toQString(everyByte));
    EXPECT_TRUE(back.ok()) << back.unencodable.toStdString();
    EXPECT_EQ(back.bytes, everyByte);
}

TEST(Cp1251Codec, CharactersItCannotHoldAreReportedNotReplacedSilently) {
    struct Case {
        const char* typed;
        const char* unencodable;
        const char* bytesAsUtf8;  // what the lenient conversion leaves, read back
    };
    const Case cases[] = {
        {"Иванов", "", "Иванов"},
        {"Ли 李", "李", "Ли ?"},
        {"😀 smile 😀", "😀", "? smile ?"},
        {"Ђ ü ß", "üß", "Ђ ? ?"},
        {"", "", ""},
    };
    // unencodable lists each offending character once, in order, with no separator: the emoji
    // appears once although typed twice, and "üß" comes back joined. The lenient conversion
    // instead writes one '?' per occurrence, even for the emoji, which QString holds as two code
    // units.
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const cp1251::Encoded encoded = cp1251::fromQString(typed);
        EXPECT_EQ(encoded.unencodable.toStdString(), c.unencodable) << c.typed;
        EXPECT_EQ(encoded.ok(), std::string(c.unencodable).empty()) << c.typed;
        EXPECT_EQ(cp1251::toUtf8(cp1251::fromQStringReplacing(typed)), c.bytesAsUtf8) << c.typed;
    }
}

// fromUtf8 gives nullopt both for bytes that are not valid UTF-8 and for characters outside the
// code page, never a partial result.
TEST(Cp1251Codec, Utf8SourcesConvertOrAreRefusedWhole) {
    EXPECT_EQ(cp1251::fromUtf8("Ёлка"), std::string("\xA8\xEB\xEA\xE0"));
    EXPECT_EQ(cp1251::fromUtf8("\xFF\xFE broken"), std::nullopt);
    EXPECT_EQ(cp1251::fromUtf8("中文"), std::nullopt);
}

}  // namespace
}  // namespace orv
