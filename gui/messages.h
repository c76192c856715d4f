#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <vector>

class QPrinter;
class QWidget;

// Every message box and file dialog of the programs goes through here, so that tests can answer
// them in advance and read what a user would have been shown.
namespace orv {

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

MessageAnswer showMessage(QWidget* parent, const QString& text, const QString& caption = {},
                          MessageButtons buttons = MessageButtons::Ok);

// The save-file dialog; an empty text when the user cancels. The dialog asks before it lets the
// user overwrite an existing file.
struct SaveFileRequest {
    QString caption;
    QString filter;         // for example "xls (*.xls)"
    QString defaultSuffix;  // without the dot
};
QString askSaveFileName(QWidget* parent, const SaveFileRequest& request);

// The platform's print dialog for `printer`; false when the user cancels.
bool askPrinter(QWidget* parent, QPrinter& printer);

struct ShownMessage {
    QString caption;
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
};

// While one exists, nothing is shown: messages are recorded and answered from `answers` (Ok or
// Yes when it runs out), and save dialogs take their names from `fileNames` (empty when it runs
// out, as if the user cancelled), and print dialogs send to the PDF files named in `printerFiles`
// (cancelled when it runs out).
class MessageRecorder {
  public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<ShownMessage> shown;
    std::deque<MessageAnswer> answers;
    std::deque<QString> fileNames;
    std::vector<SaveFileRequest> fileRequests;
    // Called as each message is shown, for tests of what a window shows at that moment.
    std::function<void(const ShownMessage&)> onShow;
    std::deque<QString> printerFiles;
    int printDialogs = 0;

    QStringList texts() const;
};

}  // namespace orv
