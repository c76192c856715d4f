/*
 * Sends message boxes, save dialogs and print dialogs either to the real Qt dialogs or, while a
 * MessageRecorder exists, to that recorder. A single file-level pointer holds the most recently
 * built recorder. Each helper checks that pointer first; when it is set, the helper records the
 * request and takes the next prepared answer from the front of the matching queue.
 */
#include "messages.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace orv {
namespace {

// Set by the newest recorder's constructor and cleared only by that same recorder's destructor, so
// with two recorders nested, destroying the inner one leaves none active.
MessageRecorder* activeRecorder = nullptr;

MessageAnswer recordMessage(MessageRecorder& recorder, const ShownMessage& message) {
    recorder.shown.push_back(message);
    // onShow runs before an answer is taken, so a test sees each message in the order it was
    // shown.
    if (recorder.onShow) {
        recorder.onShow(message);
    }
    if (!recorder.answers.empty()) {
        const MessageAnswer answer = recorder.answers.front();
        recorder.answers.pop_front();
        return answer;
    }
    return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

}  // namespace

MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& caption,
                          MessageButtons buttons) {
    if (activeRecorder) {
        return recordMessage(*activeRecorder, {caption, text, buttons});
    }
    if (buttons == MessageButtons::YesNo) {
        return QMessageBox::question(parent, caption, text) == QMessageBox::Yes ? MessageAnswer::Yes
                                                                                : MessageAnswer::No;
    }
    QMessageBox::information(parent, caption, text);
    return MessageAnswer::Ok;
}

QString askSaveFileName(QWidget* parent, const SaveFileRequest& request) {
    if (activeRecorder) {
        activeRecorder->fileRequests.push_back(request);
        if (activeRecorder->fileNames.empty()) {
            return {};
        }
        QString name = activeRecorder->fileNames.front();
        activeRecorder->fileNames.pop_front();
        return name;
    }
    QFileDialog dialog(parent, request.caption, QString(), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A dialog accepted with no selected file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

bool askPrinter(QWidget* parent, QPrinter& printer) {
    if (activeRecorder) {
        ++activeRecorder->printDialogs;
        if (activeRecorder->printerFiles.empty()) {
            return false;
        }
        // The recorder turns the print into a PDF file, so tests can print without a printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(activeRecorder->printerFiles.front());
        activeRecorder->printerFiles.pop_front();
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

MessageRecorder::MessageRecorder() {
    activeRecorder = this;
}

MessageRecorder::~MessageRecorder() {
    if (activeRecorder == this) {
        activeRecorder = nullptr;
    }
}

QStringList MessageRecorder::texts() const {
    QStringList list;
    for (const ShownMessage& message : shown) {
        list << message.text;
    }
    return list;
}

}  // namespace orv
