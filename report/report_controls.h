#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls the report windows are made of, named and placed as their window describes them.
namespace orv::report {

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

// "Начало отчета" and "Конец отчета": Label2 over DateTimePicker1 (1 January 2013) and Label1
// over DateTimePicker2 (today), at the top left of the window.
struct ReportPeriodControls {
    QLabel* Label2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
};
ReportPeriodControls createReportPeriod(QWidget* parent);

// "Сортировка": the radio group RadioSORT ("Дата увел.", "Дата уменш.") and the check box
// SortIND "Инд.номер" in the group box GroupBox1.
struct SortControls {
    QGroupBox* GroupBox1 = nullptr;
    RadioGroup RadioSORT;
    QCheckBox* SortIND = nullptr;
};
SortControls createSortControls(QWidget* parent, QRect place);

}  // namespace orv::report
