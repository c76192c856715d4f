#pragma once

#include <functional>

class QIODevice;
class QMenu;
class QPagedPaintDevice;
class QWidget;

// The two paper commands every window with a printable view offers: the platform's print
// dialog, and a PDF file. What is drawn is the caller's; where it goes is decided here.
namespace orv {

// Draws everything onto the device, page by page; false when the device refused.
using PageDrawing = std::function<bool(QPagedPaintDevice& device)>;
// Writes a whole PDF file into the device; false when a write failed.
using PdfWriting = std::function<bool(QIODevice& file)>;

// The two items of a window's "Файл" menu: `Print1` "Печать..." on the platform's print key, and
// `Pdf1` "Сохранить PDF...".
void AddPrintActions(QMenu& menu, const std::function<void()>& print,
                     const std::function<void()>& pdf);

// "Печать...": the print dialog, then the drawing on the printer chosen; nothing after a cancel.
void PrintWithDialog(QWidget* parent, const PageDrawing& draw);

// "Сохранить PDF...": a save dialog for ".pdf", then the drawing into that file. A failure is
// told ("Файл не создан") and leaves no file, nor harms one that was there before.
void SaveAsPdf(QWidget* parent, const PageDrawing& draw);
// The same for a caller that writes the file's bytes itself.
void SaveAsPdfFile(QWidget* parent, const PdfWriting& write);

}  // namespace orv
