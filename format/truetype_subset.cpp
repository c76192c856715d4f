/*
 * Cuts a TrueType font program down to a set of glyphs while keeping every glyph number valid.
 * TrueTypeSubset reads "head" and "loca" to find each outline in "glyf". keptOutlines then widens
 * the requested glyphs to glyph 0 and to every component of a composite glyph, and rebuilds "glyf"
 * with only those outlines plus a long-format "loca" that has one entry per original glyph and one
 * more. fontFile packs the edited "head", the rebuilt pair and the other listed tables the font
 * has into a table directory, followed by the 4-byte-aligned table bodies.
 */
#include "truetype_subset.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace orv {
namespace {

// The tables a PDF reader needs of an embedded TrueType program, and the ones of its hinting.
constexpr std::array<const char*, 9> kTables = {"cvt ", "fpgm", "glyf", "head", "hhea",
                                                "hmtx", "loca", "maxp", "prep"};
// Byte offset of the loca format field in "head": 0 is read as short "loca" entries and any other
// value as long ones.
constexpr int kLocaFormatOffset = 50;  // in "head"
constexpr int kChecksumAdjustmentOffset = 8;

// The flags of a composite glyph's component.
constexpr quint16 kArgumentsAreWords = 0x0001;
constexpr quint16 kHasScale = 0x0008;
constexpr quint16 kMoreComponents = 0x0020;
constexpr quint16 kHasXYScale = 0x0040;
constexpr quint16 kHasTwoByTwo = 0x0080;

quint16 big16(const QByteArray& data, qsizetype at) {
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

quint32 big32(const QByteArray& data, qsizetype at) {
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void appendBig16(QByteArray& out, quint32 value) {
    std::array<uchar, 2> bytes{};
    qToBigEndian(static_cast<quint16>(value), bytes.data());
    out.append(reinterpret_cast<const char*>(bytes.data()), 2);
}

void appendBig32(QByteArray& out, quint32 value) {
    std::array<uchar, 4> bytes{};
    qToBigEndian(value, bytes.data());
    out.append(reinterpret_cast<const char*>(bytes.data()), 4);
}

// Sums the table as big-endian 32-bit words, zero-padded to a multiple of 4 and wrapping modulo
// 2^32: a 6-byte table is summed as two words, the second ending in two zero bytes.
quint32 tableChecksum(const QByteArray& data) {
    QByteArray padded = data;
    padded.append((4 - data.size() % 4) % 4, '\0');
    quint32 sum = 0;
    for (qsizetype at = 0; at < padded.size(); at += 4) {
        sum += big32(padded, at);
    }
    return sum;
}

// Where each glyph's outline lies in "glyf": glyph g from offsets[g] to offsets[g + 1].
std::vector<quint32> glyphOffsets(const QByteArray& loca, bool longOffsets) {
    std::vector<quint32> offsets;
    const qsizetype size = longOffsets ? 4 : 2;
    for (qsizetype at = 0; at + size <= loca.size(); at += size) {
        // Short entries hold half the byte offset: a stored 0x0010 means byte 32 of "glyf".
        offsets.push_back(longOffsets ? big32(loca, at) : 2u * big16(loca, at));
    }
    return offsets;
}

// The glyphs a composite glyph is built from.
std::vector<quint32> components(const QByteArray& glyph) {
    std::vector<quint32> parts;
    // A simple glyph has a non-negative contour count at byte 0 and no components, and data
    // shorter than the 10-byte glyph header gives none either.
    if (glyph.size() < 10 || static_cast<qint16>(big16(glyph, 0)) >= 0) {
        return parts;
    }
    qsizetype at = 10;
    quint16 flags = kMoreComponents;
    while ((flags & kMoreComponents) != 0 && at + 4 <= glyph.size()) {
        flags = big16(glyph, at);
        parts.push_back(big16(glyph, at + 2));
        // A component is flags and glyph index (4 bytes), then two arguments of 2 bytes or, with
        // word arguments, 4: word arguments and a single scale advance 4 + 4 + 2 = 10 bytes.
        at += 4 + ((flags & kArgumentsAreWords) != 0 ? 4 : 2);
        if ((flags & kHasScale) != 0) {
            at += 2;
        } else if ((flags & kHasXYScale) != 0) {
            at += 4;
        } else if ((flags & kHasTwoByTwo) != 0) {
            at += 8;
        }
    }
    return parts;
}

// The used glyphs' outlines, at their places; the other glyphs empty.
std::pair<QByteArray, QByteArray> keptOutlines(const QByteArray& glyf,
                                               const std::vector<quint32>& offsets,
                                               const std::vector<quint32>& used) {
    const auto outline = [&](quint32 glyph) {
        // A glyph past the end of "loca", or one whose offsets decrease, has no outline.
        return glyph + 1 < offsets.size() && offsets[glyph] <= offsets[glyph + 1]
                   ? glyf.mid(offsets[glyph], offsets[glyph + 1] - offsets[glyph])
                   : QByteArray();
    };
    // The set records what is kept and also stops a glyph's components being followed twice, so a
    // cycle of components still ends.
    std::set<quint32> kept{0};
    std::vector<quint32> pending = used;
    while (!pending.empty()) {
        const quint32 glyph = pending.back();
        pending.pop_back();
        if (kept.insert(glyph).second) {
            const std::vector<quint32> parts = components(outline(glyph));
            pending.insert(pending.end(), parts.begin(), parts.end());
        }
    }
    QByteArray outlines;
    QByteArray loca;
    // Dropped glyphs still get a loca entry, repeating the current length, so glyph numbers stay
    // valid. Each kept outline is padded to 4 bytes so the next offset is aligned, and requested
    // numbers past the font's last glyph get no entry.
    for (quint32 glyph = 0; glyph + 1 < offsets.size(); ++glyph) {
        appendBig32(loca, static_cast<quint32>(outlines.size()));
        if (kept.count(glyph) != 0) {
            outlines += outline(glyph);
            outlines.append((4 - outlines.size() % 4) % 4, '\0');
        }
    }
    appendBig32(loca, static_cast<quint32>(outlines.size()));
    return {outlines, loca};
}

QByteArray fontFile(const std::vector<std::pair<const char*, QByteArray>>& tables) {
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    // power is the largest power of two not above the table count and selector is its log2: 9
    // tables give power 8, selector 3, a search range of 128 and a range shift of 9*16 - 128 = 16.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray file;
    appendBig32(file, 0x00010000);
    appendBig16(file, count);
    appendBig16(file, power * 16u);
    appendBig16(file, selector);
    appendBig16(file, count * 16u - power * 16u);
    // Bodies start after the 12-byte header and 16 bytes per directory entry, and each length is
    // rounded up to 4 for the next offset.
    quint32 offset = 12 + 16 * count;
    for (const auto& [tag, data] : tables) {
        file.append(tag, 4);
        appendBig32(file, tableChecksum(data));
        appendBig32(file, offset);
        appendBig32(file, static_cast<quint32>(data.size()));
        offset += static_cast<quint32>((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& table : tables) {
        file.append(table.second);
        file.append((4 - table.second.size() % 4) % 4, '\0');
    }
    return file;
}

}  // namespace

QByteArray TrueTypeSubset(const std::function<QByteArray(const char* tag)>& table,
                          const std::vector<quint32>& glyphs) {
    QByteArray head = table("head");
    const QByteArray glyf = table("glyf");
    if (glyf.isEmpty() || head.size() < kLocaFormatOffset + 2) {
        return {};
    }
    const bool longOffsets = big16(head, kLocaFormatOffset) != 0;
    auto [outlines, loca] = keptOutlines(glyf, glyphOffsets(table("loca"), longOffsets), glyphs);
    // The new offsets are long ones; the file's checksum is left to readers that care.
    head[kLocaFormatOffset] = 0;
    head[kLocaFormatOffset + 1] = 1;
    std::fill_n(head.begin() + kChecksumAdjustmentOffset, 4, '\0');
    std::vector<std::pair<const char*, QByteArray>> tables;
    // kTables is in tag order and the directory keeps that order; tables the font lacks come back
    // empty, are left out and lower the count.
    for (const char* tag : kTables) {
        const QByteArray data = qstrcmp(tag, "glyf") == 0   ? outlines
                                : qstrcmp(tag, "loca") == 0 ? loca
                                : qstrcmp(tag, "head") == 0 ? head
                                                            : table(tag);
        if (!data.isEmpty()) {
            tables.emplace_back(tag, data);
        }
    }
    return fontFile(tables);
}

}  // namespace orv
