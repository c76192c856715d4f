#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "window_controls.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

// Controls that several report windows share, built from the common ones.
namespace orv::report {

struct BatteryFilter;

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

// The battery reports' filters: the check box CheckST "Зар.ст" with the station box Edit1 ("1")
// at `station`, and the group "Тип батареи" with the radio group RadioTIP ("Все", "Ni-Cd",
// "Ni-Mh", "Li-Ion", "Доливной"; the index is the type code) at `types`.
struct BatteryFilterControls {
    QCheckBox* CheckST = nullptr;
    QLineEdit* Edit1 = nullptr;
    QGroupBox* RadioTIPBox = nullptr;
    RadioGroup RadioTIP;
};
BatteryFilterControls createBatteryFilterControls(QWidget* parent, QPoint station, QRect types);
// Whether CheckST is on, the station text (a character Windows-1251 lacks replaced) and the type.
void ReadBatteryFilterControls(const BatteryFilterControls& controls, BatteryFilter& filter);

// A report table's view: grid, whole rows selected, nothing editable, no row header, headers
// that sort on a click (the caller connects sectionClicked).
QTableView* createReportView(QWidget* parent, const char* name, QAbstractItemModel* model);

}  // namespace orv::report
