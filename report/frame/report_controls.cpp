/*
 * Builds the controls several report windows share from the common helpers, placing each by fixed
 * geometry, and reads the battery filter back into a BatteryFilter. Each control is parented to
 * the given widget or to its group box, so Qt's parent ownership deletes it with its window.
 */
#include "report_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "battery_report.h"
#include "cp1251_codec.h"

namespace orv::report {

ReportPeriodControls createReportPeriod(QWidget* parent) {
    ReportPeriodControls period;
    period.Label2 = createLabel(parent, "Label2", QStringLiteral("Начало отчета"), {8, 8, 110, 18});
    // A fixed start date; the end picker takes the date on which the window is built.
    period.DateTimePicker1 =
        createDatePicker(parent, "DateTimePicker1", QDate(2013, 1, 1), {8, 26, 110, 24});
    period.Label1 =
        createLabel(parent, "Label1", QStringLiteral("Конец отчета"), {130, 8, 110, 18});
    period.DateTimePicker2 =
        createDatePicker(parent, "DateTimePicker2", QDate::currentDate(), {130, 26, 110, 24});
    return period;
}

BatteryFilterControls createBatteryFilterControls(QWidget* parent, QPoint station, QRect types) {
    BatteryFilterControls controls;
    controls.CheckST = createCheckBox(parent, "CheckST", QStringLiteral("Зар.ст"), false,
                                      {station.x(), station.y(), 70, 22});
    // The station box sits 72 px right of the 70 px check box, leaving a 2 px gap.
    controls.Edit1 = createEditBox(parent, "Edit1", "1", {station.x() + 72, station.y(), 60, 22});
    controls.RadioTIPBox = new QGroupBox(QStringLiteral("Тип батареи"), parent);
    controls.RadioTIPBox->setGeometry(types);
    auto* layout = new QVBoxLayout(controls.RadioTIPBox);
    // The order is the type code: Все 0, Ni-Cd 1, Ni-Mh 2, Li-Ion 3, Доливной 4.
    controls.RadioTIP =
        createRadioGroup(controls.RadioTIPBox, "RadioTIP",
                         {QStringLiteral("Все"), QStringLiteral("Ni-Cd"), QStringLiteral("Ni-Mh"),
                          QStringLiteral("Li-Ion"), QStringLiteral("Доливной")});
    layout->addWidget(controls.RadioTIP.widget);
    return controls;
}

void ReadBatteryFilterControls(const BatteryFilterControls& controls, BatteryFilter& filter) {
    filter.checkSt = controls.CheckST->isChecked();
    filter.stationText = cp1251::fromQStringReplacing(controls.Edit1->text());
    // checkedId is -1 when no button is checked; max turns that into 0, all types.
    filter.typeCode = std::max(0, controls.RadioTIP.choice->checkedId());
}

SortControls createSortControls(QWidget* parent, QRect place) {
    SortControls controls;
    controls.GroupBox1 = new QGroupBox(QStringLiteral("Сортировка"), parent);
    controls.GroupBox1->setObjectName("GroupBox1");
    controls.GroupBox1->setGeometry(place);
    auto* layout = new QVBoxLayout(controls.GroupBox1);
    controls.RadioSORT =
        createRadioGroup(controls.GroupBox1, "RadioSORT",
                         {QStringLiteral("Дата увел."), QStringLiteral("Дата уменш.")});
    layout->addWidget(controls.RadioSORT.widget);
    // SortIND sits in the same group box, under the radio group.
    controls.SortIND = new QCheckBox(QStringLiteral("Инд.номер"), controls.GroupBox1);
    controls.SortIND->setObjectName("SortIND");
    layout->addWidget(controls.SortIND);
    return controls;
}

QTableView* createReportView(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setShowGrid(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setVisible(false);
    // Rows are 18 px high; the vertical header is hidden but still sets that height.
    view->verticalHeader()->setDefaultSectionSize(18);
    view->horizontalHeader()->setSectionsClickable(true);
    // Clicks on the header are left to the caller; sections are not highlighted on selection.
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

}  // namespace orv::report
