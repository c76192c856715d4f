/*
 * Builds the error window with either a list or a plain text box for its lines, and sends every
 * line operation to whichever of the two was created. ReportError shows the window, appends a
 * header line and the server's text, both converted from Windows-1251, and empties the view once
 * it holds more than kErrorLineLimit lines. The OK button hides the window. The red C button
 * empties it, and so does a double click anywhere on the list's viewport. Only one of ListBox1 and
 * Memo1 is created, and each helper tests ListBox1 first.
 */
#include "UnitERR.h"

#include <QEvent>
#include <QGridLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>

#include "cp1251_codec.h"

namespace orv {

std::string FormatErrorLine(int number, std::string_view tag) {
    char line[100];
    // The tag is copied into a std::string because a string_view need not end in a null; for
    // example 255 gives "Error kod= FF (255)   " followed by the tag.
    std::snprintf(line, sizeof line, "Error kod= %X (%d)   %s", static_cast<unsigned>(number),
                  number, std::string(tag).c_str());
    return line;
}

TFormERR::TFormERR(LineView view) : QWidget(nullptr, Qt::Tool) {
    setObjectName("FormERR");
    setWindowTitle(" ERROR");
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // This must run before any ReportError, since the line helpers use Memo1 whenever ListBox1 is
    // null.
    createControls(view);
    resize(420, 260);
}

void TFormERR::createControls(LineView view) {
    auto* layout = new QGridLayout(this);
    if (view == LineView::List) {
        ListBox1 = new QListWidget(this);
        ListBox1->setObjectName("ListBox1");
        layout->addWidget(ListBox1, 0, 0, 1, 2);
        // Anywhere in the list, on a line or below the last one.
        ListBox1->viewport()->installEventFilter(this);
    } else {
        Memo1 = new QPlainTextEdit(this);
        Memo1->setObjectName("Memo1");
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(Memo1, 0, 0, 1, 2);
    }
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    layout->addWidget(BitBtn1, 1, 0);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormERR::BitBtn1Click);
    BitBtn2 = new QPushButton("C", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setStyleSheet("color: red");
    layout->addWidget(BitBtn2, 1, 1);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormERR::BitBtn2Click);
}

// Returning true swallows the double click so the viewport never receives it; every other event,
// and every other watched object, goes on to the base filter.
bool TFormERR::eventFilter(QObject* watched, QEvent* event) {
    if (ListBox1 && watched == ListBox1->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        ListBox1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormERR::ReportError(int number, std::string_view text, std::string_view tag) {
    show();
    appendLine(cp1251::toQString(FormatErrorLine(number, tag)));
    appendLine(cp1251::toQString(text));
    // The check comes after both appends, so with a limit of 200 a window holding 199 lines grows
    // to 201 and is then emptied, the new error included.
    if (lineCount() > kErrorLineLimit) {
        clearLines();
    }
}

QStringList TFormERR::errorLines() const {
    QStringList lines;
    if (ListBox1) {
        for (int i = 0; i < ListBox1->count(); ++i) {
            lines << ListBox1->item(i)->text();
        }
    } else if (!Memo1->document()->isEmpty()) {
        lines = Memo1->toPlainText().split('\n');
    }
    return lines;
}

int TFormERR::lineCount() const {
    if (ListBox1) {
        return ListBox1->count();
    }
    // An empty document still reports one block, hence the isEmpty test: an empty memo counts 0,
    // and a memo with two appended lines counts 2.
    return Memo1->document()->isEmpty() ? 0 : Memo1->document()->blockCount();
}

void TFormERR::appendLine(const QString& line) {
    if (ListBox1) {
        ListBox1->addItem(line);
    } else {
        Memo1->appendPlainText(line);
    }
}

void TFormERR::clearLines() {
    if (ListBox1) {
        ListBox1->clear();
    } else {
        Memo1->clear();
    }
}

// Only hides the window; its lines stay and later errors are added below them.
void TFormERR::BitBtn1Click() {
    hide();
}

// Empties the lines but leaves the window open.
void TFormERR::BitBtn2Click() {
    clearLines();
}

void TFormERR::ListBox1DblClick() {
    clearLines();
}

}  // namespace orv
