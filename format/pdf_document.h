#pragma once

#include <QByteArray>
#include <QPageLayout>

#include <array>
#include <string>
#include <vector>

#include "serial_worker.h"
#include "table_pages.h"

class QIODevice;

// A PDF file written page by page straight into a device: each finished page is compressed and
// written on a thread of its own while the next one is drawn, and only a few pages wait for it,
// so memory does not grow with the pages. Texts are in one embedded font, TrueType or CFF, cut
// down to the glyphs drawn, with a map back to their characters so that a reader can copy or
// search them.
namespace orv {

class PrintFont;

class PdfDocument : public PageSurface {
  public:
    PdfDocument(QIODevice& device, PrintFont& font, const QPageLayout& layout);

    void beginPage();
    void endPage();
    // Writes what every page refers to; false when any write failed.
    bool finish();

    void fillRect(const QRectF& rect, QColor color) override;
    void drawLines(std::span<const QLineF> lines) override;
    void drawText(QPointF origin, QStringView text) override;

  private:
    // Up to this many characters share one font resource, each named by one byte.
    static constexpr int kCodesPerFont = 256;

    void writePage(const std::string& content);
    int newObject();
    void beginObject(int object);
    void write(const QByteArray& bytes);
    void writeStream(int object, const QByteArray& data, const QByteArray& extraKeys = {});
    void writeFonts();
    int writeFontFile();
    bool trueType() const;
    QByteArray fontName() const;
    int writeDescriptor(int fontFile);
    void writeFont(int slot, int descriptor);
    int codeOf(QChar character);
    int newCode(QChar character);
    void selectFont(int resource);
    void endText();
    void closeArray();
    void moveTo(QPointF at);
    void appendNumber(double value);
    void appendPoint(QPointF point);

    QIODevice& device_;
    PrintFont& font_;
    QSizeF pageSize_;
    QPointF origin_;  // of the printable area, from the bottom left corner of the page
    bool written_ = true;
    qint64 offset_ = 0;
    std::vector<qint64> offsets_;  // by object number - 1
    std::vector<int> pages_;
    std::vector<int> fontObjects_;
    std::string content_;  // the page being drawn
    bool inText_ = false;
    int currentSlot_ = -1;
    QPointF lineStart_;
    QPointF pen_;  // where the next glyph would stand
    bool inArray_ = false;
    std::vector<int> codes_;         // by character, the slot * kCodesPerFont + code; -1 none yet
    std::vector<QChar> characters_;  // by slot * kCodesPerFont + code
    std::vector<int> widths_;        // the same way, in thousandths of the font size
    // Writes the finished pages; until finish() drains it, only it touches the file and the
    // object numbers. Last, so that it stops before the members it uses go.
    SerialWorker writer_{4};
};

}  // namespace orv
