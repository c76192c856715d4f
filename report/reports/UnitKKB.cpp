/*
 * Builds the battery condition report's filter window: the shared battery filter controls, and a
 * panel with capacity, cycle and age limits that check boxes switch on. A read-only box shows a
 * date. The build button reads the controls into a BatteryFilter and runs the battery report
 * through the shared frame with the clock's time. It then shows the cut-off date the report
 * returns.
 */
#include "UnitKKB.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cp1251_codec.h"
#include "filter_text.h"
#include "report_builds.h"
#include "report_controls.h"

namespace orv::report {

TFormKKB::TFormKKB(ReportFrame& frame, ReportClock clock)
    : ReportWindow(frame.frameWidget(), "FormKKB", QStringLiteral("Батареи"), QSize(390, 270)),
      frame_(frame),
      clock_(std::move(clock)) {
    createControls();
}

void TFormKKB::createControls() {
    filters_ = createBatteryFilterControls(this, {8, 8}, {8, 40, 140, 150});

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(160, 8, 222, 200);
    Label2 = createLabel(Panel1, "Label2", QStringLiteral("Неисправные батареи"), {4, 4, 180, 18});
    CheckCBAT =
        createCheckBox(Panel1, "CheckCBAT", QStringLiteral("Ёмкость  <"), false, {4, 28, 126, 22});
    EditC = createEditBox(Panel1, "EditC", "80", {132, 28, 50, 22});
    Label4 = createLabel(Panel1, "Label4", "%", {186, 30, 16, 18});
    CheckCK =
        createCheckBox(Panel1, "CheckCK", QStringLiteral("Кол.циклов >"), false, {4, 58, 126, 22});
    EditCK = createEditBox(Panel1, "EditCK", "300", {132, 58, 50, 22});
    CheckTM =
        createCheckBox(Panel1, "CheckTM", QStringLiteral("Срок службы >"), false, {4, 88, 126, 22});
    EditY = createEditBox(Panel1, "EditY", "2.0", {132, 88, 50, 22});
    Label6 = createLabel(Panel1, "Label6", QStringLiteral("лет"), {186, 90, 30, 18});
    EditDAT = createEditBox(Panel1, "EditDAT", QString(), {132, 118, 80, 22});
    // Only BitBtn1Click writes this box.
    EditDAT->setReadOnly(true);

    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Построить"), {8, 220, 374, 32});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormKKB::BitBtn1Click);
}

std::optional<BatteryFilter> TFormKKB::readFilter() {
    BatteryFilter filter;
    ReadBatteryFilterControls(filters_, filter);
    filter.checkCbat = CheckCBAT->isChecked();
    filter.checkCk = CheckCK->isChecked();
    filter.checkTm = CheckTM->isChecked();
    // Each check box is paired with its edit box and the filter member it fills, so one loop
    // handles the station filter and the three limits alike.
    const struct {
        QCheckBox* check;
        QLineEdit* box;
        std::string BatteryFilter::*text;
    } boxes[] = {{filters_.CheckST, filters_.Edit1, &BatteryFilter::stationText},
                 {CheckCBAT, EditC, &BatteryFilter::capacityText},
                 {CheckCK, EditCK, &BatteryFilter::cyclesText},
                 {CheckTM, EditY, &BatteryFilter::ageText}};
    for (const auto& [check, box, text] : boxes) {
        // A box whose filter is off is read by nothing that reaches the server.
        if (!check->isChecked()) {
            // The text is still stored, with unencodable characters replaced, so an off filter
            // never refuses the report.
            filter.*text = cp1251::fromQStringReplacing(box->text());
            continue;
        }
        // The check box's text names the field in the message; the first refused box ends the
        // reading.
        std::optional<std::string> typed = FilterTextOrTell(this, box->text(), check->text());
        if (!typed) {
            return std::nullopt;
        }
        filter.*text = std::move(*typed);
    }
    return filter;
}

void TFormKKB::BitBtn1Click() {
    // Refused before anything changes: the report shown so far stays.
    const std::optional<BatteryFilter> filter = readFilter();
    if (!filter) {
        return;
    }
    // The box changes only when the report returns a date; otherwise it keeps its earlier text.
    if (const std::optional<QDate> cutOff = RunBatteryReport(frame_, *filter, clock_())) {
        EditDAT->setText(cutOff->toString("dd.MM.yyyy"));
    }
}

}  // namespace orv::report
