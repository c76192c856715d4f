#pragma once

#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <QString>

#include <vector>

// The font of printed tables, measured character by character: the tables hold Cyrillic and
// Latin texts, whose glyphs stand one per character, so no text needs shaping to be measured
// or drawn. Sizes are in points.
namespace orv {

class PrintFont {
  public:
    // How the glyphs are drawn, which decides how a PDF embeds them.
    enum class Outlines { TrueType, Cff, None };

    // The desktop's font, unless a PDF could not embed it as it is drawn (a Type 1 or bitmap
    // font, a variable font of CFF2 outlines): then the TrueType font the programs depend on.
    explicit PrintFont(double points);

    const QFont& font() const { return font_; }
    double points() const { return points_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    double lineSpacing() const { return lineSpacing_; }

    double advance(QChar character);
    double width(QStringView text);
    // The glyph of a character in the font's own numbering; 0 when the font has none.
    quint32 glyph(QChar character);
    // Design units per em: the unit of the glyph advances the font file gives.
    double unitsPerEm() const { return unitsPerEm_; }

    Outlines outlines() const { return outlines_; }
    // The font program cut down to `glyphs` and the glyphs they are built from, each keeping its
    // number, as a PDF embeds it: an OpenType file of the font's own outlines. Empty when it
    // cannot be cut.
    QByteArray subset(const std::vector<quint32>& glyphs) const;

    QString postScriptName() const;
    // The top and bottom of the tallest glyphs, as a fraction of the em.
    QRectF boundingBox() const;
    // One of the font file's tables by its tag ("glyf", "head", ...); empty when it has none.
    QByteArray fontTable(const char* tag) const { return raw_.fontTable(tag); }

  private:
    void cache(QChar character);

    QFont font_;
    QRawFont raw_;
    Outlines outlines_ = Outlines::None;
    double points_ = 0;
    double unitsPerEm_ = 1000;
    double ascent_ = 0;
    double descent_ = 0;
    double lineSpacing_ = 0;
    std::vector<float> advances_;  // by character, in points; < 0 not looked up yet
    std::vector<quint32> glyphs_;
};

}  // namespace orv
