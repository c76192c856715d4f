/*
 * A read-only viewer for text report files. A status label, hidden while empty, sits above a
 * monospaced, non-wrapping text box. showFile passes any known write problem to readShownFile as
 * the status, decodes the bytes read as Windows-1251, and shows the window. The print and PDF
 * actions first check through hasText that there is something to draw, then print the text
 * document.
 */
#include "text_viewer.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "cp1251_codec.h"
#include "messages.h"
#include "print_commands.h"

namespace orv::report {
namespace {

// Reads the file unless a write problem is already known: the file on disk would then be an
// older report, and showing it would mislead. Says in `status` why nothing is shown.
QByteArray readShownFile(const QString& path, QString& status) {
    // A non-empty status, set from writeProblem, skips reading entirely.
    if (!status.isEmpty()) {
        return {};
    }
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        status = QStringLiteral("Файл %1 не найден: отчёт пуст или ещё не построен.").arg(name);
        return {};
    }
    // An empty file still returns its empty bytes, but the status explains that it is empty.
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        status = QStringLiteral("Файл %1 пуст.").arg(name);
    }
    return bytes;
}

}  // namespace

TextViewer::TextViewer(QWidget* owner)
    : ReportWindow(owner, "TextViewer", QStringLiteral("Просмотр"), QSize(760, 480)) {
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName("ViewerStatus");
    // The label stays hidden until showFile gives it text.
    status_->setVisible(false);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("ViewerText");
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No wrapping, so each line of a fixed-column report stays on one screen line.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(status_);
    layout->addWidget(text_);
    createMenu(layout);
}

void TextViewer::createMenu(QVBoxLayout* layout) {
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("Файл"));
    AddPrintActions(
        *file, [this] { Print1Click(); }, [this] { Pdf1Click(); });
    layout->setMenuBar(menuBar);
}

void TextViewer::Print1Click() {
    if (hasText()) {
        // drawText always returns true, so the print result depends only on PrintWithDialog.
        PrintWithDialog(this, [this](QPagedPaintDevice& device) { return drawText(device); });
    }
}

void TextViewer::Pdf1Click() {
    if (hasText()) {
        SaveAsPdf(this, [this](QPagedPaintDevice& device) { return drawText(device); });
    }
}

bool TextViewer::hasText() {
    if (!text_->document()->isEmpty()) {
        return true;
    }
    showMessage(this, QStringLiteral("Текст пуст: печатать нечего."));
    return false;
}

bool TextViewer::drawText(QPagedPaintDevice& device) const {
    text_->document()->print(&device);
    return true;
}

void TextViewer::showFile(const QString& path, const QString& writeProblem) {
    const QString name = QFileInfo(path).fileName();
    setWindowTitle(name + QStringLiteral(" - Просмотр"));
    QString status = writeProblem;
    const QByteArray bytes = readShownFile(path, status);
    // On any failure the bytes are empty, so the previous report's text is cleared and does not
    // linger.
    text_->setPlainText(cp1251::toQString(std::string_view(bytes.constData(), bytes.size())));
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
    // Each call shows the window and raises it, even if it is already open.
    show();
    raise();
}

QString TextViewer::shownText() const {
    return text_->toPlainText();
}

QString TextViewer::statusText() const {
    return status_->text();
}

}  // namespace orv::report
