#pragma once

#include <QString>

#include "report_window.h"

class QLabel;
class QPagedPaintDevice;
class QVBoxLayout;
class QPlainTextEdit;

namespace orv::report {

// Shows a text report file the way a notepad would: read-only, monospaced, scrollable, with
// copy. It opens even when there is no file to show, and then says why.
class TextViewer : public ReportWindow {
    Q_OBJECT
  public:
    explicit TextViewer(QWidget* owner);

    // Reads the Windows-1251 file anew and shows it; `writeProblem` (if any) says why the
    // program could not write it.
    void showFile(const QString& path, const QString& writeProblem = {});

    QString shownText() const;
    QString statusText() const;

    // "Печать..." and "Сохранить PDF..." of the text shown.
    void Print1Click();
    void Pdf1Click();

  private:
    void createMenu(QVBoxLayout* layout);
    // False, after telling the user, when nothing is shown.
    bool hasText();
    bool drawText(QPagedPaintDevice& device) const;

    QLabel* status_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

}  // namespace orv::report
