/*
 * Builds the capacity report's filter window: the shared period pickers, a lamp number box with
 * All and List check boxes, the shared sort controls and a Current check box. The button reads the
 * controls into a CapacityFilter. It runs the capacity report through the shared frame only when
 * the lamp number could be encoded.
 */
#include "UnitCacc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "filter_text.h"
#include "report_builds.h"
#include "report_controls.h"

namespace orv::report {

TFormCACC::TFormCACC(ReportFrame& frame)
    : ReportWindow(frame.frameWidget(), "FormCACC", QStringLiteral("Емкость батареи"),
                   QSize(330, 260)),
      frame_(frame) {
    createControls();
}

void TFormCACC::createControls() {
    period_ = createReportPeriod(this);

    Label3 = createLabel(this, "Label3", QStringLiteral("Инд.номер"), {8, 60, 80, 18});
    Edit1 = createEditBox(this, "Edit1", "002aaa", {8, 78, 110, 22});
    CheckALL = createCheckBox(this, "CheckALL", QStringLiteral("Все"), true, {130, 78, 60, 22});
    CheckL = createCheckBox(this, "CheckL", QStringLiteral("Список"), false, {200, 78, 80, 22});
    // List starts disabled, and nothing here enables it.
    CheckL->setEnabled(false);

    sorting_ = createSortControls(this, {8, 110, 232, 100});

    CheckLAST =
        createCheckBox(this, "CheckLAST", QStringLiteral("Текущее"), true, {250, 120, 76, 22});
    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Ёмкость бат"), {8, 220, 232, 32});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormCACC::BitBtn1Click);
}

std::optional<CapacityFilter> TFormCACC::readFilter() {
    CapacityFilter filter;
    filter.startDate = period_.DateTimePicker1->date();
    filter.endDate = period_.DateTimePicker2->date();
    filter.checkAll = CheckALL->isChecked();
    // With All checked the lamp number box is not read, so whatever it holds cannot refuse the
    // report.
    if (!filter.checkAll) {
        std::optional<std::string> lampNumber =
            FilterTextOrTell(this, Edit1->text(), Label3->text());
        if (!lampNumber) {
            return std::nullopt;
        }
        filter.lampNumber = std::move(*lampNumber);
    }
    // Button id 1 gives 1; any other id, including -1 when none is checked, gives 0.
    filter.radioSort = sorting_.RadioSORT.choice->checkedId() == 1 ? 1 : 0;
    filter.sortInd = sorting_.SortIND->isChecked();
    filter.checkLast = CheckLAST->isChecked();
    return filter;
}

void TFormCACC::BitBtn1Click() {
    // Refused before anything changes: the report shown so far stays.
    const std::optional<CapacityFilter> filter = readFilter();
    if (!filter) {
        return;
    }
    RunCapacityReport(frame_, *filter);
}

}  // namespace orv::report
