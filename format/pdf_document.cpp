/*
 * Writes a PDF as it is drawn: each page's content operators build up in content_ between
 * beginPage and endPage, and the writer thread then compresses the page and writes it as a
 * contents stream and a page object. Objects 1 to 3 are kept for the catalog, page tree and
 * resources. finish writes them last, after the font objects, and then the cross-reference table
 * from the byte offsets that beginObject records. Each text character gets a one-byte code in a
 * font resource of 256 codes. Its glyph, width and Unicode value are written only in finish.
 */
#include "pdf_document.h"

#include <QIODevice>

#include <charconv>
#include <cmath>
#include <utility>

#include "print_font.h"

namespace orv {
namespace {

// These three objects are written last by finish; newObject numbers from 4 on because offsets_
// starts with three entries.
constexpr int kCatalog = 1;
constexpr int kPageTree = 2;
constexpr int kResources = 3;
constexpr int kSpeedOverSize = 1;  // zlib's fastest level: pages are mostly repeated digits

// The bytes that would need escaping inside a literal string are never given to a character.
bool usableCode(int code) {
    // newCode skips these low bytes in every block of kCodesPerFont, so drawText can put each code
    // byte straight into a literal string.
    return code != 0 && code != '(' && code != ')' && code != '\\' && code != '\r';
}

// Returns the bare zlib stream of data, as a /FlateDecode stream holds it.
QByteArray compressed(const QByteArray& data) {
    // qCompress puts the length before the zlib stream.
    return qCompress(data, kSpeedOverSize).mid(4);
}

// Upper-case hexadecimal padded to digits places: hex(42, 2) gives "2A", hex(0x416, 4) gives
// "0416".
QByteArray hex(int value, int digits) {
    return QByteArray::number(value, 16).rightJustified(digits, '0').toUpper();
}

QByteArray reference(int object) {
    return QByteArray::number(object) + " 0 R";
}

const QByteArray kIdentitySystem = "<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>";

// A CMap's entries, in blocks of at most a hundred, as CMaps allow.
QByteArray mapBlocks(const QList<QByteArray>& entries, const QByteArray& kind) {
    constexpr qsizetype kEntriesPerBlock = 100;
    QByteArray blocks;
    for (qsizetype first = 0; first < entries.size(); first += kEntriesPerBlock) {
        const QList<QByteArray> block = entries.mid(first, kEntriesPerBlock);
        blocks += QByteArray::number(block.size()) + " begin" + kind + '\n' + block.join() + "end" +
                  kind + '\n';
    }
    return blocks;
}

// The codespace is one byte, 00 to FF, matching the one-byte codes that drawText writes.
QByteArray cmap(const QByteArray& name, int type, const QByteArray& entries) {
    return "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n/CIDSystemInfo" +
           kIdentitySystem + " def\n/CMapName/" + name + " def/CMapType " +
           QByteArray::number(type) + " def\n1 begincodespacerange <00><FF> endcodespacerange\n" +
           entries + "endcmap CMapName currentdict/CMap defineresource pop end end\n";
}

}  // namespace

PdfDocument::PdfDocument(QIODevice& device, PrintFont& font, const QPageLayout& layout)
    : device_(device),
      font_(font),
      pageSize_(layout.fullRect(QPageLayout::Point).size()),
      offsets_(kResources, -1),
      codes_(0x10000, -1) {
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    // Turns the printable area's top left into PDF space, whose y grows up from the bottom: on a
    // page 842 points high with the area starting 36 points down, origin_.y() is 806.
    origin_ = QPointF(paint.left(), pageSize_.height() - paint.top());
    // An OpenType font program is embedded from PDF 1.6 on.
    write(font.outlines() == PrintFont::Outlines::Cff ? "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n"
                                                      : "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// Object numbers count from 1, so the new number is the size after the push; its offset stays -1
// until beginObject.
int PdfDocument::newObject() {
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size());
}

void PdfDocument::beginObject(int object) {
    // The byte offset of the object's first byte, for the cross-reference table.
    offsets_[static_cast<std::size_t>(object) - 1] = offset_;
    write(QByteArray::number(object) + " 0 obj\n");
}

void PdfDocument::write(const QByteArray& bytes) {
    // After the first short write nothing more goes to the device and written_ stays false;
    // offset_ still grows, so later offsets stay consistent.
    if (written_ && device_.write(bytes) != bytes.size()) {
        written_ = false;
    }
    offset_ += bytes.size();
}

void PdfDocument::writeStream(int object, const QByteArray& data, const QByteArray& extraKeys) {
    // Compressed before anything is written, because the dictionary must state the compressed
    // length.
    const QByteArray packed = compressed(data);
    beginObject(object);
    write("<</Length " + QByteArray::number(packed.size()) + "/Filter/FlateDecode" + extraKeys +
          ">>stream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

void PdfDocument::beginPage() {
    content_.clear();
    content_ += "0.5 w\n";
}

void PdfDocument::endPage() {
    // Closes any open text object, so each page's content stands alone.
    endText();
    // Compressed and written while the next page is drawn.
    std::string page = std::exchange(content_, std::string());
    // Moving the text out leaves content_ empty; reserving the last page's size saves regrowing it
    // for a similar page.
    content_.reserve(page.size());
    writer_.post([this, page = std::move(page)] { writePage(page); });
}

void PdfDocument::writePage(const std::string& content) {
    // Runs on the writer thread. pages_ gets page objects in the order the posts run, which
    // becomes the Kids order.
    const int contents = newObject();
    writeStream(contents,
                QByteArray::fromRawData(content.data(), static_cast<qsizetype>(content.size())));
    const int page = newObject();
    beginObject(page);
    write("<</Type/Page/Parent " + reference(kPageTree) + "/MediaBox[0 0 " +
          QByteArray::number(pageSize_.width()) + ' ' + QByteArray::number(pageSize_.height()) +
          "]/Resources " + reference(kResources) + "/Contents " + reference(contents) +
          ">>\nendobj\n");
    pages_.push_back(page);
}

void PdfDocument::appendNumber(double value) {
    // Rounded by hand: llround is a call into the maths library, made for every number.
    const double scaled = value * 100;
    // Rounds half away from zero, as the cast truncates toward zero: 12.345 gives hundredths 1235
    // and "12.35 ", and -0.004 gives 0, written "0 " with no minus sign.
    const auto hundredths = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    const long long whole = std::llabs(hundredths) / 100;
    const long long fraction = std::llabs(hundredths) % 100;
    std::array<char, 32> text{};
    char* at = text.data();
    if (hundredths < 0) {
        *at++ = '-';
    }
    at = std::to_chars(at, text.data() + text.size(), whole).ptr;
    // Trailing zeros are left out: 0.5 is written "0.5" and 3 is written "3".
    if (fraction != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) {
            *at++ = static_cast<char>('0' + fraction % 10);
        }
    }
    *at++ = ' ';
    content_.append(text.data(), static_cast<std::size_t>(at - text.data()));
}

// A point of the printable area, measured from its top, as the page measures it.
void PdfDocument::appendPoint(QPointF point) {
    appendNumber(origin_.x() + point.x());
    appendNumber(origin_.y() - point.y());
}

void PdfDocument::fillRect(const QRectF& rect, QColor color) {
    // The fill colour is reset to black with 0 g afterwards, so text drawn later is black.
    endText();
    appendNumber(color.redF());
    appendNumber(color.greenF());
    appendNumber(color.blueF());
    content_ += "rg ";
    // Qt's bottom-left corner has the larger y. After the flip it is the lowest corner, from which
    // re draws the width to the right and the height upwards.
    appendPoint(rect.bottomLeft());
    appendNumber(rect.width());
    appendNumber(rect.height());
    content_ += "re f 0 g\n";
}

void PdfDocument::drawLines(std::span<const QLineF> lines) {
    endText();
    // All lines form one path that S strokes once; an empty span writes only S.
    for (const QLineF& line : lines) {
        appendPoint(line.p1());
        content_ += "m ";
        appendPoint(line.p2());
        content_ += "l\n";
    }
    content_ += "S\n";
}

int PdfDocument::codeOf(QChar character) {
    // Codes count across resources: code 300 is byte 44 of resource F1.
    const int code = codes_[character.unicode()];
    return code >= 0 ? code : newCode(character);
}

int PdfDocument::newCode(QChar character) {
    // Pads with null characters of width 0 until the next index has a usable low byte. The first
    // character gets code 1; the fortieth gets 42, because 40 and 41 are the bracket bytes.
    while (!usableCode(static_cast<int>(characters_.size() % kCodesPerFont))) {
        characters_.emplace_back();
        widths_.push_back(0);
    }
    const int code = static_cast<int>(characters_.size());
    codes_[character.unicode()] = code;
    characters_.push_back(character);
    // In thousandths of the font size: an advance of 6.02 points at 10 points gives 602.
    widths_.push_back(
        static_cast<int>(std::lround(font_.advance(character) / font_.points() * 1000)));
    return code;
}

void PdfDocument::selectFont(int resource) {
    // Tf cannot stand inside a TJ array, so any open array is closed first.
    closeArray();
    content_ += "/F" + std::to_string(resource) + ' ';
    appendNumber(font_.points());
    content_ += "Tf ";
    currentSlot_ = resource;
}

void PdfDocument::closeArray() {
    if (inArray_) {
        content_ += "]TJ\n";
        inArray_ = false;
    }
}

// endText and closeArray do nothing when nothing is open, so drawing methods call them
// unconditionally.
void PdfDocument::endText() {
    if (inText_) {
        closeArray();
        content_ += "ET\n";
        inText_ = false;
    }
}

// Moves to the start of a text. A text further along the same line stays in the array of the
// one before it, placed by a gap in thousandths of the font size: half the bytes of a move.
void PdfDocument::moveTo(QPointF at) {
    if (!inText_) {
        content_ += "BT\n";
        inText_ = true;
        // A new text object forgets the font, so the first character of drawText writes Tf again.
        currentSlot_ = -1;
        lineStart_ = QPointF(0, 0);  // where every text object starts
        pen_ = lineStart_;
    }
    if (inArray_ && at.y() == pen_.y() && at.x() >= pen_.x()) {
        // Example at 10 points: pen x 100 and text x 120 give gap 2000, written as -2000, since a
        // negative TJ number moves the next glyph right.
        const long gap = std::lround((at.x() - pen_.x()) * 1000 / font_.points());
        std::array<char, 24> text{};
        const char* end = std::to_chars(text.data(), text.data() + text.size(), -gap).ptr;
        content_.append(text.data(), static_cast<std::size_t>(end - text.data()));
        // The pen moves by the rounded gap, the amount a reader applies, so rounding errors do not
        // pile up along the line.
        pen_.rx() += gap * font_.points() / 1000;
        return;
    }
    closeArray();
    // Td is relative to the start of the current line, hence the difference from lineStart_.
    appendNumber(at.x() - lineStart_.x());
    appendNumber(at.y() - lineStart_.y());
    content_ += "Td ";
    lineStart_ = at;
    pen_ = at;
}

void PdfDocument::drawText(QPointF origin, QStringView text) {
    if (text.isEmpty()) {
        return;
    }
    moveTo(QPointF(origin_.x() + origin.x(), origin_.y() - origin.y()));
    bool inString = false;
    long width = 0;  // in thousandths of the font size
    for (const QChar character : text) {
        const int code = codeOf(character);
        // A character of another resource closes the open string, and selectFont closes the array;
        // the next string opens a new "[(".
        if (code / kCodesPerFont != currentSlot_) {
            if (inString) {
                content_ += ')';
                inString = false;
            }
            selectFont(code / kCodesPerFont);
        }
        if (!inString) {
            content_ += inArray_ ? "(" : "[(";
            inArray_ = true;
            inString = true;
        }
        content_ += static_cast<char>(code % kCodesPerFont);
        width += widths_[static_cast<std::size_t>(code)];
    }
    content_ += ')';
    // The array stays open, so moveTo can add a later text on the same line to it.
    pen_.rx() += width * font_.points() / 1000;
}

int PdfDocument::writeFontFile() {
    // Null entries are newCode's fillers and have no glyph.
    std::vector<quint32> glyphs;
    for (const QChar character : characters_) {
        if (!character.isNull()) {
            glyphs.push_back(font_.glyph(character));
        }
    }
    const QByteArray file = font_.subset(glyphs);
    if (file.isEmpty()) {
        return 0;
    }
    const int object = newObject();
    writeStream(object, file,
                trueType() ? "/Length1 " + QByteArray::number(file.size())
                           : QByteArray("/Subtype/OpenType"));
    return object;
}

bool PdfDocument::trueType() const {
    return font_.outlines() == PrintFont::Outlines::TrueType;
}

// A subset's name starts with six capitals of its own, so that a reader never takes one
// document's glyphs for another's.
QByteArray PdfDocument::fontName() const {
    // The tag is hash in base 26, lowest letter first, so the same characters in the same code
    // order give the same name.
    QByteArray tag(6, 'A');
    std::size_t hash = qHash(QStringView(characters_.data(), qsizetype(characters_.size())));
    for (char& letter : tag) {
        letter = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag + '+' + font_.postScriptName().toLatin1();
}

int PdfDocument::writeDescriptor(int fontFile) {
    const QRectF box = font_.boundingBox();
    const auto thousandths = [](double value) {
        return QByteArray::number(std::lround(value * 1000));
    };
    const double ascent = font_.ascent() / font_.points();
    const int object = newObject();
    beginObject(object);
    write("<</Type/FontDescriptor/FontName/" + fontName() + "/Flags 32/FontBBox[" +
          thousandths(box.left()) + ' ' + thousandths(box.top()) + ' ' + thousandths(box.right()) +
          ' ' + thousandths(box.bottom()) + "]/ItalicAngle 0/Ascent " + thousandths(ascent) +
          "/Descent " + thousandths(-font_.descent() / font_.points()) + "/CapHeight " +
          thousandths(ascent) + "/StemV 80" +
          (fontFile == 0 ? QByteArray()
           : trueType()  ? "/FontFile2 " + reference(fontFile)
                         : "/FontFile3 " + reference(fontFile)) +
          ">>\nendobj\n");
    return object;
}

// A character is one byte of a font resource, the byte naming the character's glyph by its
// number: the one way that both TrueType and CFF font programs are drawn from.
void PdfDocument::writeFont(int slot, int descriptor) {
    QList<QByteArray> glyphs;
    QList<QByteArray> unicodes;
    QByteArray widths = "[";
    for (int code = 0; code < kCodesPerFont; ++code) {
        const std::size_t index = static_cast<std::size_t>(slot) * kCodesPerFont + code;
        // Filler codes and codes past the end of characters_ are skipped.
        const QChar character = index < characters_.size() ? characters_[index] : QChar();
        if (character.isNull()) {
            continue;
        }
        const QByteArray glyph = QByteArray::number(font_.glyph(character));
        // Each code maps to a CID equal to the glyph's number in the whole font, which the subset
        // keeps; TrueType then maps CIDs to glyphs by Identity.
        glyphs << '<' + hex(code, 2) + "> " + glyph + '\n';
        unicodes << '<' + hex(code, 2) + "><" + hex(character.unicode(), 4) + ">\n";
        // The widths come from widths_, as drawText used them, so the reader and pen_ agree.
        widths += glyph + '[' + QByteArray::number(widths_[index]) + ']';
    }
    widths += ']';
    const QByteArray codeMapName = "Glyphs" + QByteArray::number(slot);
    const int codeMap = newObject();
    writeStream(codeMap, cmap(codeMapName, 1, mapBlocks(glyphs, "cidchar")),
                "/Type/CMap/CMapName/" + codeMapName + "/CIDSystemInfo" + kIdentitySystem);
    const int toUnicode = newObject();
    writeStream(toUnicode, cmap("Characters", 2, mapBlocks(unicodes, "bfchar")));
    const QByteArray name = '/' + fontName();
    const int descendant = newObject();
    beginObject(descendant);
    write("<</Type/Font/Subtype" +
          (trueType() ? QByteArray("/CIDFontType2/CIDToGIDMap/Identity") : "/CIDFontType0") +
          "/BaseFont" + name + "/CIDSystemInfo" + kIdentitySystem + "/FontDescriptor " +
          reference(descriptor) + "/W" + widths + ">>\nendobj\n");
    // The number writeFonts reserved for this slot, which the resource dictionary names /F plus
    // the slot.
    beginObject(fontObjects_[static_cast<std::size_t>(slot)]);
    write("<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding " + reference(codeMap) +
          "/DescendantFonts[" + reference(descendant) + "]/ToUnicode " + reference(toUnicode) +
          ">>\nendobj\n");
}

void PdfDocument::writeFonts() {
    // One resource per started block of 256 codes: 300 entries give 2, and none give 0.
    const int resources =
        static_cast<int>((characters_.size() + kCodesPerFont - 1) / kCodesPerFont);
    for (int slot = 0; slot < resources; ++slot) {
        fontObjects_.push_back(newObject());
    }
    if (resources > 0) {
        // All slots share one font file and one descriptor.
        const int descriptor = writeDescriptor(writeFontFile());
        for (int slot = 0; slot < resources; ++slot) {
            writeFont(slot, descriptor);
        }
    }
    QByteArray fonts;
    for (std::size_t slot = 0; slot < fontObjects_.size(); ++slot) {
        fonts +=
            "/F" + QByteArray::number(static_cast<int>(slot)) + ' ' + reference(fontObjects_[slot]);
    }
    beginObject(kResources);
    write("<</Font<<" + fonts + ">>/ProcSet[/PDF/Text]>>\nendobj\n");
}

bool PdfDocument::finish() {
    // drain comes first: until then the writer thread owns the file and object numbers, and the
    // font objects must follow every page's.
    writer_.drain();
    writeFonts();
    QByteArray kids;
    for (const int page : pages_) {
        kids += reference(page) + ' ';
    }
    beginObject(kPageTree);
    write("<</Type/Pages/Kids[" + kids + "]/Count " +
          QByteArray::number(static_cast<int>(pages_.size())) + ">>\nendobj\n");
    beginObject(kCatalog);
    write("<</Type/Catalog/Pages " + reference(kPageTree) + ">>\nendobj\n");
    const qint64 table = offset_;
    // Object 0 heads the free list, so Size and the count include it.
    QByteArray xref =
        "xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : offsets_) {
        xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    write(xref);
    write("trailer\n<</Size " + QByteArray::number(offsets_.size() + 1) + "/Root " +
          reference(kCatalog) + ">>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n");
    return written_;
}

}  // namespace orv
