/*
 * Builds single Qt controls. Each function creates the widget with `parent` as its Qt owner and
 * sets the object name, so name lookups can find it. It then sets the text or state and places the
 * widget at a fixed rectangle. The radio group instead gets a vertical layout and is returned
 * together with its button group.
 */
#include "window_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

QLabel* createLabel(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
}

QLineEdit* createEditBox(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QCheckBox* createCheckBox(QWidget* parent, const char* name, const QString& text, bool checked,
                          QRect place) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    box->setGeometry(place);
    return box;
}

QPushButton* createButton(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

QDateEdit* createDatePicker(QWidget* parent, const char* name, const QDate& date, QRect place) {
    auto* picker = new QDateEdit(date, parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    // Two-digit day and month and a four-digit year, separated by dots.
    picker->setDisplayFormat("dd.MM.yyyy");
    picker->setGeometry(place);
    return picker;
}

QLineEdit* createTimeBox(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // The mask wants a digit in each of the four places around a fixed colon; the text is set
    // after the mask, so it is laid into those places.
    box->setInputMask("99:99");
    box->setText(text);
    box->setGeometry(place);
    return box;
}

RadioGroup createRadioGroup(QWidget* parent, const char* name, const QStringList& items) {
    RadioGroup group;
    group.widget = new QWidget(parent);
    group.widget->setObjectName(name);
    auto* layout = new QVBoxLayout(group.widget);
    // Zero margins keep the buttons flush with the edges of the group widget.
    layout->setContentsMargins(0, 0, 0, 0);
    group.choice = new QButtonGroup(group.widget);
    for (int item = 0; item < items.size(); ++item) {
        auto* button = new QRadioButton(items[item], group.widget);
        // The button name is the group name plus the index, so a group named "Radio" gives
        // "Radio0", "Radio1" and so on.
        button->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(item));
        // The button id is the item index, which is why checkedId returns the index of the chosen
        // item.
        group.choice->addButton(button, item);
        layout->addWidget(button);
    }
    // An empty list has no button 0 to check.
    if (!items.isEmpty()) {
        group.choice->button(0)->setChecked(true);
    }
    return group;
}

QLineEdit* createFlatBox(QWidget* parent, const char* name, QRect place) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFrame(false);
    box->setReadOnly(true);
    box->setGeometry(place);
    return box;
}

}  // namespace orv
