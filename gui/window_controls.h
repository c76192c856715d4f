#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls the windows are made of, named and placed as their window describes them.
namespace orv {

QLabel* createLabel(QWidget* parent, const char* name, const QString& text, QRect place);
QLineEdit* createEditBox(QWidget* parent, const char* name, const QString& text, QRect place);
QCheckBox* createCheckBox(QWidget* parent, const char* name, const QString& text, bool checked,
                          QRect place);
QPushButton* createButton(QWidget* parent, const char* name, const QString& text, QRect place);
// A date picker with a drop-down calendar, showing dates in the Russian form.
QDateEdit* createDatePicker(QWidget* parent, const char* name, const QDate& date, QRect place);
// A masked "00:00" box of at most five characters.
QLineEdit* createTimeBox(QWidget* parent, const char* name, const QString& text, QRect place);

// A radio group: a widget named `name` holding one radio button per item, named `name` followed
// by the item's index, the first one chosen. The returned group's checkedId is the chosen index.
struct RadioGroup {
    QWidget* widget = nullptr;
    QButtonGroup* choice = nullptr;
};
RadioGroup createRadioGroup(QWidget* parent, const char* name, const QStringList& items);
// A read-only status box without a frame ("Подключено", "OK", a count).
QLineEdit* createFlatBox(QWidget* parent, const char* name, QRect place);

}  // namespace orv
