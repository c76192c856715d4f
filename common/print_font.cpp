/*
 * Measures text in the application's font at a given point size and supplies what a PDF needs to
 * embed that font. Advances and glyph indexes are looked up for each UTF-16 code unit on first use
 * and kept in two tables of 65536 entries. All metrics are read at the font's design size and
 * scaled to points, so no pixel rounding enters. trueTypeFile reassembles a standalone TrueType
 * file from a fixed list of tables, and boundingBox reads the font's box in em units from its head
 * table.
 */
#include "print_font.h"

#include <QGuiApplication>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace orv {
namespace {

// One slot for every value of QChar::unicode(), so indexing by a character can never go out of
// range.
constexpr std::size_t kCharacters = 0x10000;

// The tables a TrueType font program needs in a PDF, and the ones that keep its hinting.
constexpr std::array<const char*, 11> kTables = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                                 "hmtx", "loca", "maxp", "name", "prep"};

// Adds the data as big-endian 32-bit words with wraparound; a short last word is padded with
// zeros, so 5 bytes count as two words.
quint32 tableChecksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        std::array<uchar, 4> word{};
        for (qsizetype i = 0; i < 4 && at + i < data.size(); ++i) {
            word[static_cast<std::size_t>(i)] = static_cast<uchar>(data[at + i]);
        }
        sum += qFromBigEndian<quint32>(word.data());
    }
    return sum;
}

void appendBig16(QByteArray& out, quint16 value) {
    std::array<uchar, 2> bytes{};
    qToBigEndian(value, bytes.data());
    out.append(reinterpret_cast<const char*>(bytes.data()), 2);
}

void appendBig32(QByteArray& out, quint32 value) {
    std::array<uchar, 4> bytes{};
    qToBigEndian(value, bytes.data());
    out.append(reinterpret_cast<const char*>(bytes.data()), 4);
}

}  // namespace

PrintFont::PrintFont(double points)
    : font_(QGuiApplication::font()),
      points_(points),
      advances_(kCharacters, -1.0f),
      glyphs_(kCharacters, 0) {
    font_.setPointSizeF(points);
    QFont unhinted = font_;
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    raw_ = QRawFont::fromFont(unhinted);
    // A font that reports no units per em is treated as having 1000.
    unitsPerEm_ = raw_.unitsPerEm() > 0 ? raw_.unitsPerEm() : 1000;
    // Measured at the design size: advances in font units, free of any rounding to pixels.
    raw_.setPixelSize(unitsPerEm_);
    // For example, at 10 points with 2048 units per em, an advance of 1229 units becomes 1229 × 10
    // / 2048 ≈ 6.0 points.
    const double scale = points / unitsPerEm_;
    ascent_ = raw_.ascent() * scale;
    descent_ = raw_.descent() * scale;
    lineSpacing_ = (raw_.ascent() + raw_.descent() + raw_.leading()) * scale;
}

void PrintFont::cache(QChar character) {
    const QList<quint32> glyphs = raw_.glyphIndexesForString(QString(character));
    // A character the font cannot map gets glyph 0.
    const quint32 glyph = glyphs.isEmpty() ? 0 : glyphs.front();
    const QList<QPointF> advances =
        raw_.advancesForGlyphIndexes({glyph}, QRawFont::UseDesignMetrics);
    const double advance = advances.isEmpty() ? 0 : advances.front().x();
    glyphs_[character.unicode()] = glyph;
    advances_[character.unicode()] = static_cast<float>(advance * points_ / unitsPerEm_);
}

double PrintFont::advance(QChar character) {
    // A negative advance marks a character not yet looked up. cache fills both tables together,
    // which is why glyph checks this same marker.
    if (advances_[character.unicode()] < 0) {
        cache(character);
    }
    return advances_[character.unicode()];
}

double PrintFont::width(QStringView text) {
    double sum = 0;
    for (const QChar character : text) {
        sum += advance(character);
    }
    return sum;
}

quint32 PrintFont::glyph(QChar character) {
    if (advances_[character.unicode()] < 0) {
        cache(character);
    }
    return glyphs_[character.unicode()];
}

QString PrintFont::postScriptName() const {
    QString name = raw_.familyName();
    name.remove(' ');
    const QString style = QString(raw_.styleName()).remove(' ');
    // For example, family "DejaVu Sans" with style "Bold" gives "DejaVuSans-Bold", while a Regular
    // or Book style adds nothing.
    if (!style.isEmpty() && style != QStringLiteral("Book") && style != QStringLiteral("Regular")) {
        name += '-' + style;
    }
    return name.isEmpty() ? QStringLiteral("Font") : name;
}

QRectF PrintFont::boundingBox() const {
    const QByteArray head = raw_.fontTable("head");
    // The box coordinates sit at byte offsets 36 to 43 of the head table. A shorter table falls
    // back to a unit-wide box built from ascent and descent.
    if (head.size() < 44) {
        return QRectF(0, -descent_ / points_, 1, (ascent_ + descent_) / points_);
    }
    const auto at = [this, &head](int offset) {
        return qFromBigEndian<qint16>(head.constData() + offset) / unitsPerEm_;
    };
    // The corners come from the head table's minimum and maximum x and y, divided by units per em.
    return QRectF(QPointF(at(36), at(38)), QPointF(at(40), at(42)));
}

QByteArray PrintFont::trueTypeFile() const {
    std::vector<std::pair<const char*, QByteArray>> tables;
    for (const char* tag : kTables) {
        QByteArray data = raw_.fontTable(tag);
        if (!data.isEmpty()) {
            tables.emplace_back(tag, std::move(data));
        }
    }
    const bool outlines = std::any_of(tables.begin(), tables.end(), [](const auto& table) {
        return qstrcmp(table.first, "glyf") == 0;
    });
    // Without a glyf table there are no outlines to embed, so the result is empty.
    if (!outlines) {
        return {};
    }
    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    // The loop finds the largest power of two not above the table count, and selector is its
    // base-2 logarithm. With 11 tables: power 8, selector 3, search range 128, range shift 176 −
    // 128 = 48.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray file;
    appendBig32(file, 0x00010000);
    appendBig16(file, count);
    appendBig16(file, static_cast<quint16>(power * 16));
    appendBig16(file, selector);
    appendBig16(file, static_cast<quint16>(count * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte record per table; with 11 tables
    // that is byte 188.
    quint32 offset = 12 + 16 * count;
    // The records follow the order of kTables, whose tags are already in ascending order.
    for (const auto& [tag, data] : tables) {
        file.append(tag, 4);
        appendBig32(file, tableChecksum(data));
        appendBig32(file, offset);
        appendBig32(file, static_cast<quint32>(data.size()));
        // Each table starts on a 4-byte boundary, so a 45-byte table moves the offset on by 48.
        offset += static_cast<quint32>((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& table : tables) {
        file.append(table.second);
        // This padding matches the rounding of the offsets: a 45-byte table is followed by 3 zero
        // bytes.
        file.append((4 - table.second.size() % 4) % 4, '\0');
    }
    return file;
}

}  // namespace orv
