/*
 * Picks a font that a PDF can embed and measures it character by character, in points. The
 * constructor falls back to the fixed family when the application font has neither glyf nor CFF
 * outlines. It reads metrics at a pixel size equal to the units per em. advance and glyph fill two
 * per-character caches on first use and share one sentinel. subset and postScriptName rebuild a
 * font file from Qt's tables with HarfBuzz before cutting it or reading it.
 */
#include "print_font.h"

#include <QGuiApplication>
#include <QtEndian>

#include <hb-ot.h>
#include <hb-subset.h>

#include <array>
#include <memory>
#include <span>

namespace orv {
namespace {

constexpr std::size_t kCharacters = 0x10000;
// fonts-dejavu-core, which the packages depend on.
constexpr const char* kEmbeddableFamily = "DejaVu Sans";

// The tables a PDF reader draws the glyphs with, and those that name the font.
constexpr const char* kEmbeddedTables[] = {"CFF ", "OS/2", "cmap", "cvt ", "fpgm", "glyf", "head",
                                           "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};

// Hinting is off, so outlines and advances are not fitted to pixels.
QRawFont rawFont(QFont font, double points) {
    font.setPointSizeF(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(font);
}

PrintFont::Outlines outlinesOf(const QRawFont& font) {
    // glyf is tested first: a font with both tables counts as TrueType.
    if (!font.fontTable("glyf").isEmpty()) {
        return PrintFont::Outlines::TrueType;
    }
    return font.fontTable("CFF ").isEmpty() ? PrintFont::Outlines::None : PrintFont::Outlines::Cff;
}

template <typename T, void (*destroy)(T*)>
struct HbDeleter {
    void operator()(T* object) const { destroy(object); }
};
template <typename T, void (*destroy)(T*)>
using HbPointer = std::unique_ptr<T, HbDeleter<T, destroy>>;
using Blob = HbPointer<hb_blob_t, hb_blob_destroy>;
using Face = HbPointer<hb_face_t, hb_face_destroy>;
using SubsetInput = HbPointer<hb_subset_input_t, hb_subset_input_destroy>;

// Qt gives a font's tables, not its file: HarfBuzz puts a file together again from the tables
// of `tags` that the font has.
Face assembled(const QRawFont& font, std::span<const char* const> tags) {
    const Face builder(hb_face_builder_create());
    for (const char* tag : tags) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty()) {
            // DUPLICATE copies the table, which is freed at the end of each pass.
            const Blob blob(hb_blob_create(table.constData(), static_cast<unsigned>(table.size()),
                                           HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
            hb_face_builder_add_table(builder.get(), HB_TAG(tag[0], tag[1], tag[2], tag[3]),
                                      blob.get());
        }
    }
    // The builder's blob is the added tables put together as one font file.
    const Blob file(hb_face_reference_blob(builder.get()));
    return Face(hb_face_create(file.get(), 0));
}

}  // namespace

PrintFont::PrintFont(double points)
    : font_(QGuiApplication::font()),
      points_(points),
      advances_(kCharacters, -1.0f),
      glyphs_(kCharacters, 0) {
    raw_ = rawFont(font_, points);
    outlines_ = outlinesOf(raw_);
    if (outlines_ == Outlines::None) {
        const QFont embeddable(QString::fromLatin1(kEmbeddableFamily));
        const QRawFont raw = rawFont(embeddable, points);
        // The fallback is taken only if it has outlines; otherwise outlines_ stays None.
        if (outlinesOf(raw) != Outlines::None) {
            font_ = embeddable;
            raw_ = raw;
            outlines_ = outlinesOf(raw);
        }
    }
    font_.setPointSizeF(points);
    unitsPerEm_ = raw_.unitsPerEm() > 0 ? raw_.unitsPerEm() : 1000;
    // Measured at the design size: advances in font units, free of any rounding to pixels.
    raw_.setPixelSize(unitsPerEm_);
    // Example: 2048 units per em at 10 points gives 10/2048, so an advance of 1233 units is about
    // 6.02 points.
    const double scale = points / unitsPerEm_;
    ascent_ = raw_.ascent() * scale;
    descent_ = raw_.descent() * scale;
    lineSpacing_ = (raw_.ascent() + raw_.descent() + raw_.leading()) * scale;
}

void PrintFont::cache(QChar character) {
    const QList<quint32> glyphs = raw_.glyphIndexesForString(QString(character));
    const quint32 glyph = glyphs.isEmpty() ? 0 : glyphs.front();
    const QList<QPointF> advances =
        raw_.advancesForGlyphIndexes({glyph}, QRawFont::UseDesignMetrics);
    const double advance = advances.isEmpty() ? 0 : advances.front().x();
    glyphs_[character.unicode()] = glyph;
    // Writing the advance also marks the glyph as cached, since glyph() tests advances_.
    advances_[character.unicode()] = static_cast<float>(advance * points_ / unitsPerEm_);
}

double PrintFont::advance(QChar character) {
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

QByteArray PrintFont::subset(const std::vector<quint32>& glyphs) const {
    const Face face = assembled(raw_, kEmbeddedTables);
    // Empty when HarfBuzz cannot make the input or cut the face.
    const SubsetInput input(hb_subset_input_create_or_fail());
    if (!input) {
        return {};
    }
    hb_set_t* kept = hb_subset_input_glyph_set(input.get());
    for (const quint32 glyph : glyphs) {
        hb_set_add(kept, glyph);
    }
    // The pages name glyphs by their numbers in the whole font.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS);
    const Face cut(hb_subset_or_fail(face.get(), input.get()));
    if (!cut) {
        return {};
    }
    const Blob program(hb_face_reference_blob(cut.get()));
    unsigned int length = 0;
    const char* data = hb_blob_get_data(program.get(), &length);
    return QByteArray(data, static_cast<qsizetype>(length));
}

QString PrintFont::postScriptName() const {
    const char* const tags[] = {"name"};
    const Face face = assembled(raw_, tags);
    std::array<char, 128> buffer{};
    // length goes in as the buffer size and comes back as the name's length.
    unsigned int length = buffer.size();
    hb_ot_name_get_utf8(face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length,
                        buffer.data());
    QString name = QString::fromUtf8(buffer.data(), length);
    if (name.isEmpty()) {
        name = raw_.familyName();
        const QString style = raw_.styleName();
        // Family "Foo Sans" in style Bold gives "Foo Sans-Bold", and "FooSans-Bold" after the
        // filter.
        if (!style.isEmpty() && style != QStringLiteral("Book") &&
            style != QStringLiteral("Regular")) {
            name += '-' + style;
        }
    }
    // A PDF name holds no blanks, and Qt's family names may carry a foundry in brackets.
    name.removeIf([](QChar c) {
        // Keeps ASCII letters and digits, '-' and '_'.
        return !(c.isLetterOrNumber() && c.unicode() < 0x80) && c != '-' && c != '_';
    });
    return name.isEmpty() ? QStringLiteral("Font") : name;
}

QRectF PrintFont::boundingBox() const {
    const QByteArray head = raw_.fontTable("head");
    // The reads take two bytes at offsets up to 42; a shorter table gives a box one em wide from
    // ascent and descent.
    if (head.size() < 44) {
        return QRectF(0, -descent_ / points_, 1, (ascent_ + descent_) / points_);
    }
    const auto at = [this, &head](int offset) {
        // A signed big-endian 16-bit value in font units, as a fraction of the em.
        return qFromBigEndian<qint16>(head.constData() + offset) / unitsPerEm_;
    };
    return QRectF(QPointF(at(36), at(38)), QPointF(at(40), at(42)));
}

}  // namespace orv
