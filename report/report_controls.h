#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

#include "window_controls.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QWidget;

// Controls that several report windows share, built from the common ones.
namespace orv::report {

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
