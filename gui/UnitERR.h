#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <string_view>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The error window: a long run of statements reports every server error here and goes on, so
// the user reads them all at the end instead of answering a message box for each.
namespace orv {

// More lines than this after an error are thrown away, the new ones with them.
inline constexpr int kErrorLineLimit = 200;

// "Error kod= %X (%d)   %s": the number in upper-case hexadecimal (as the unsigned 32-bit value
// for a negative one) and in decimal, then the tag; at most 99 characters.
std::string FormatErrorLine(int number, std::string_view tag);

class TFormERR : public QWidget {
    Q_OBJECT
  public:
    // orv_admin keeps the lines in a list that a double click empties; orv_patch in a text box
    // the user may select and copy from.
    enum class LineView { List, Memo };

    // A window of its own, not owned by another: a modal window of the program must not block
    // it while errors arrive.
    explicit TFormERR(LineView view);

    // Shows the window and adds the error line and the server's text (Windows-1251).
    void ReportError(int number, std::string_view text, std::string_view tag);
    QStringList errorLines() const;

    void BitBtn1Click();
    void BitBtn2Click();
    void ListBox1DblClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls(LineView view);
    int lineCount() const;
    void appendLine(const QString& line);
    void clearLines();

    QListWidget* ListBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace orv
