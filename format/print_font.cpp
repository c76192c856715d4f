#include "print_font.h"

#include <QGuiApplication>
#include <QtEndian>

namespace orv {
namespace {

constexpr std::size_t kCharacters = 0x10000;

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
    unitsPerEm_ = raw_.unitsPerEm() > 0 ? raw_.unitsPerEm() : 1000;
    // Measured at the design size: advances in font units, free of any rounding to pixels.
    raw_.setPixelSize(unitsPerEm_);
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

QString PrintFont::postScriptName() const {
    QString name = raw_.familyName();
    name.remove(' ');
    const QString style = QString(raw_.styleName()).remove(' ');
    if (!style.isEmpty() && style != QStringLiteral("Book") && style != QStringLiteral("Regular")) {
        name += '-' + style;
    }
    return name.isEmpty() ? QStringLiteral("Font") : name;
}

QRectF PrintFont::boundingBox() const {
    const QByteArray head = raw_.fontTable("head");
    if (head.size() < 44) {
        return QRectF(0, -descent_ / points_, 1, (ascent_ + descent_) / points_);
    }
    const auto at = [this, &head](int offset) {
        return qFromBigEndian<qint16>(head.constData() + offset) / unitsPerEm_;
    };
    return QRectF(QPointF(at(36), at(38)), QPointF(at(40), at(42)));
}

}  // namespace orv
