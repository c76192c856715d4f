#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

// A TrueType font program cut down to the glyphs a document uses, for embedding: the glyphs keep
// their numbers, the others are left empty, so that a table of one font shrinks from hundreds of
// kilobytes to a few.
namespace orv {

// `table` gives the font's table of a tag ("glyf", "loca", ...), empty when the font has none.
// The glyphs that the used ones are built from are kept too, and glyph 0 always. Empty when the
// font has no TrueType outlines.
QByteArray TrueTypeSubset(const std::function<QByteArray(const char* tag)>& table,
                          const std::vector<quint32>& glyphs);

}  // namespace orv
