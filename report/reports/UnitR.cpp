/*
 * Builds the event report's filter window: a date period, an optional lamp number, an optional
 * time range, sort controls, and a list of checkable events. A 500 ms timer keeps recounting the
 * checked events into a read-only box. The build button reads every control through readFilter,
 * which can refuse. If it does not, the filter goes to RunEventReport, and the returned time texts
 * are written back into the time boxes. Each resize makes the event panel and its list follow the
 * window's height.
 */
#include "UnitR.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "cp1251_codec.h"
#include "event_codes.h"
#include "event_report.h"
#include "filter_text.h"
#include "named_timer.h"
#include "report_builds.h"
#include "report_controls.h"

namespace orv::report {
namespace {

// How often, in milliseconds, Timer1Timer recounts the checked events into EditNNS.
constexpr int kCountRefreshMs = 500;

}  // namespace

TFormRAP::TFormRAP(ReportFrame& frame)
    : ReportWindow(frame.frameWidget(), "FormRAP", QStringLiteral("Отчёт события"),
                   QSize(520, 420)),
      frame_(frame) {
    createControls();
}

void TFormRAP::createControls() {
    // The period controls come from a shared helper, and their pointers are kept so that
    // readFilter can read the dates.
    const ReportPeriodControls period = createReportPeriod(this);
    Label2 = period.Label2;
    DateTimePicker1 = period.DateTimePicker1;
    Label1 = period.Label1;
    DateTimePicker2 = period.DateTimePicker2;

    CheckNUM = new QCheckBox(QStringLiteral("Инд.номер"), this);
    CheckNUM->setObjectName("CheckNUM");
    // The lamp number filter starts on, with Edit1's sample text, so a build with no changes
    // filters by that number.
    CheckNUM->setChecked(true);
    CheckNUM->setGeometry(8, 62, 100, 22);
    Edit1 = new QLineEdit("010aaa", this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(110, 62, 130, 22);

    CheckTIM = new QCheckBox(QStringLiteral("Время"), this);
    CheckTIM->setObjectName("CheckTIM");
    CheckTIM->setGeometry(8, 96, 80, 22);
    Label3 = createLabel(this, "Label3", QStringLiteral("от"), {90, 98, 20, 18});
    MaskEdit1 = createTimeBox(this, "MaskEdit1", "00:00", {110, 96, 50, 22});
    Label4 = createLabel(this, "Label4", QStringLiteral("до"), {170, 98, 20, 18});
    MaskEdit2 = createTimeBox(this, "MaskEdit2", "23:59", {190, 96, 50, 22});

    const SortControls sorting = createSortControls(this, {8, 130, 232, 110});
    GroupBox1 = sorting.GroupBox1;
    RadioSORT = sorting.RadioSORT.widget;
    // readFilter maps only id 1 to sort mode 1; any other id, including -1 when no button is
    // checked, becomes 0.
    sortChoice_ = sorting.RadioSORT.choice;
    SortIND = sorting.SortIND;

    BitBtn1 = new QPushButton(QStringLiteral("Построить"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(8, 256, 232, 32);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormRAP::BitBtn1Click);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(250, 8, 262, 320);
    Label5 = createLabel(Panel1, "Label5", QStringLiteral("События"), {4, 4, 80, 18});
    EditNNS = new QLineEdit(Panel1);
    EditNNS->setObjectName("EditNNS");
    EditNNS->setReadOnly(true);
    EditNNS->setGeometry(180, 2, 60, 22);
    CheckListSOB = new QListWidget(Panel1);
    CheckListSOB->setObjectName("CheckListSOB");
    CheckListSOB->setGeometry(4, 28, 254, 275);
    // Each event gets a checkable row that starts unchecked. readFilter sends a row's index, not
    // its text, so the order of eventListItems() decides what each index means.
    for (const std::string& text : eventListItems()) {
        auto* item = new QListWidgetItem(cp1251::toQString(text), CheckListSOB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    // The timer starts at construction and runs for the window's whole life, because the count is
    // polled and not driven by item changes.
    Timer1 = createNamedTimer(this, "Timer1", kCountRefreshMs, &TFormRAP::Timer1Timer);
    Timer1->start();
}

// Polls every row on each tick; with three rows checked the box shows "3".
void TFormRAP::Timer1Timer() {
    int checked = 0;
    for (int i = 0; i < CheckListSOB->count(); ++i) {
        checked += CheckListSOB->item(i)->checkState() == Qt::Checked ? 1 : 0;
    }
    EditNNS->setText(QString::number(checked));
}

void TFormRAP::BitBtn1Click() {
    BuildEventReport();
}

std::optional<EventFilter> TFormRAP::readFilter() {
    EventFilter filter;
    filter.startDate = DateTimePicker1->date();
    filter.endDate = DateTimePicker2->date();
    filter.checkTim = CheckTIM->isChecked();
    filter.startTime = MaskEdit1->text().toStdString();
    filter.endTime = MaskEdit2->text().toStdString();
    filter.checkNum = CheckNUM->isChecked();
    // Edit1 is checked for encodability only while CheckNUM is on; otherwise lampNumber keeps its
    // default.
    if (filter.checkNum) {
        std::optional<std::string> lampNumber =
            FilterTextOrTell(this, Edit1->text(), CheckNUM->text());
        if (!lampNumber) {
            return std::nullopt;
        }
        filter.lampNumber = std::move(*lampNumber);
    }
    for (int i = 0; i < CheckListSOB->count(); ++i) {
        if (CheckListSOB->item(i)->checkState() == Qt::Checked) {
            filter.checkedItems.push_back(i);
        }
    }
    filter.radioSort = sortChoice_->checkedId() == 1 ? 1 : 0;
    filter.sortInd = SortIND->isChecked();
    return filter;
}

void TFormRAP::BuildEventReport() {
    // Refused before anything changes: the report shown so far stays.
    const std::optional<EventFilter> filter = readFilter();
    if (!filter) {
        return;
    }
    const EventStatement built = RunEventReport(frame_, *filter);
    // The time boxes show the texts the build returned, which replace what the user typed.
    MaskEdit1->setText(QString::fromStdString(built.startTimeText));
    MaskEdit2->setText(QString::fromStdString(built.endTimeText));
}

// The base handler runs first; FormResize then reads the new height().
void TFormRAP::resizeEvent(QResizeEvent* event) {
    ReportWindow::resizeEvent(event);
    FormResize();
}

void TFormRAP::FormResize() {
    // The width stays fixed and the heights follow the window, floored at 0. A 420 px window gives
    // a 320 px panel and a 275 px list, which matches the geometry set in createControls.
    Panel1->resize(Panel1->width(), std::max(0, height() - 100));
    CheckListSOB->resize(CheckListSOB->width(), std::max(0, Panel1->height() - 45));
}

}  // namespace orv::report
