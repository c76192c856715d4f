/*
 * Builds the battery life window: battery filter controls, a panel of limit and horizon boxes,
 * three buttons and a tab widget with two charts. Building reads the boxes into a ForecastFilter
 * and runs the forecast report through the shared frame, with the date taken from the clock. It
 * keeps the result in run_ and draws the month chart. The chart button finds the plan entry behind
 * the table's selected row in run_, so it needs a build first. Saving grabs whichever chart tab is
 * current.
 */
#include "UnitRES.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "cp1251_codec.h"
#include "forecast_charts.h"
#include "messages.h"
#include "report_builds.h"
#include "report_controls.h"
#include "whole_number.h"

namespace orv::report {
namespace {

// Each view gets a fresh chart with its legend at the bottom; the view takes the chart, and the
// parent takes the view.
QChartView* createChartView(QWidget* parent, const char* name) {
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

}  // namespace

// The clock is only stored here: each build asks it for the date, so setClock can change it
// between builds.
TFormRES::TFormRES(ReportFrame& frame, ReportClock clock)
    : ReportWindow(frame.frameWidget(), "FormRES", QStringLiteral("Ресурс батарей"),
                   QSize(1010, 520)),
      frame_(frame),
      clock_(std::move(clock)) {
    createControls();
    createCharts();
}

void TFormRES::createControls() {
    // The filter controls end at x = 8 + 140 = 148, so Panel1 starts at 156 beside them.
    filters_ = createBatteryFilterControls(this, {8, 8}, {8, 40, 140, 150});

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(156, 8, 230, 190);
    Label2 = createLabel(Panel1, "Label2", QStringLiteral("Пределы"), {4, 4, 180, 18});
    Label3 = createLabel(Panel1, "Label3", QStringLiteral("Ёмкость  <"), {4, 30, 110, 18});
    // The default limits are plain text; readFilter hands them on unparsed.
    EditC = createEditBox(Panel1, "EditC", "80", {118, 28, 50, 22});
    Label4 = createLabel(Panel1, "Label4", "%", {172, 30, 40, 18});
    Label5 = createLabel(Panel1, "Label5", QStringLiteral("Кол.циклов >"), {4, 60, 110, 18});
    EditCK = createEditBox(Panel1, "EditCK", "300", {118, 58, 50, 22});
    Label7 = createLabel(Panel1, "Label7", QStringLiteral("Срок службы >"), {4, 90, 110, 18});
    EditY = createEditBox(Panel1, "EditY", "2.0", {118, 88, 50, 22});
    Label6 = createLabel(Panel1, "Label6", QStringLiteral("лет"), {172, 90, 40, 18});
    Label8 = createLabel(Panel1, "Label8", QStringLiteral("Горизонт"), {4, 130, 110, 18});
    EditH = createEditBox(Panel1, "EditH", "12", {118, 128, 50, 22});
    Label9 = createLabel(Panel1, "Label9", QStringLiteral("мес."), {172, 130, 40, 18});

    // The buttons span x 8 to 386, the panel's right edge (156 + 230).
    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Построить"), {8, 210, 378, 32});
    BitBtn2 = createButton(this, "BitBtn2", QStringLiteral("График"), {8, 250, 378, 32});
    BitBtn3 = createButton(this, "BitBtn3", QStringLiteral("Сохранить PNG"), {8, 290, 378, 32});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormRES::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormRES::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormRES::BitBtn3Click);
}

void TFormRES::createCharts() {
    PageCharts = new QTabWidget(this);
    PageCharts->setObjectName("PageCharts");
    // Starts at 394, just past the controls, and ends at 394 + 608 = 1002, inside the 1010-wide
    // window.
    PageCharts->setGeometry(394, 8, 608, 504);
    ChartBAT = createChartView(PageCharts, "ChartBAT");
    ChartMON = createChartView(PageCharts, "ChartMON");
    PageCharts->addTab(ChartBAT, QStringLiteral("Батарея"));
    PageCharts->addTab(ChartMON, QStringLiteral("По месяцам"));
}

// The limits only ever give numbers, so a character Windows-1251 lacks is replaced, not refused.
ForecastFilter TFormRES::readFilter() const {
    ForecastFilter filter;
    BatteryFilter& battery = filter.battery;
    // The shared controls fill their own part of the battery filter; the four boxes below are
    // added after.
    ReadBatteryFilterControls(filters_, battery);
    battery.capacityText = cp1251::fromQStringReplacing(EditC->text());
    battery.cyclesText = cp1251::fromQStringReplacing(EditCK->text());
    battery.ageText = cp1251::fromQStringReplacing(EditY->text());
    filter.horizonText = cp1251::fromQStringReplacing(EditH->text());
    return filter;
}

void TFormRES::BitBtn1Click() {
    // run_ is replaced by this build, so later chart requests refer to the new plan. settings_
    // goes along, and the battery chart later reads its capacity limit from it. The battery chart
    // is cleared because what it showed belongs to the earlier plan.
    RunForecastReport(frame_, readFilter(), clock_().date(), settings_, run_);
    ShowMonthChart(*ChartMON->chart(), run_.plan, run_.batteries);
    ClearChart(*ChartBAT->chart());
}

const PlanEntry* TFormRES::selectedEntry() const {
    // Another report's table may be shown; its rows have no link to run_'s plan.
    if (frame_.reportName() != kForecastReportName) {
        return nullptr;
    }
    const int row = frame_.currentReportRow();
    const std::vector<ReportRow>& rows = frame_.reportTable().rows;
    // A negative row or one past the end gives no selection.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
        return nullptr;
    }
    // The caption is the row's place in the plan, whatever order a sort gave the rows.
    const std::int64_t place =
        leadingWholeNumber(rows[static_cast<std::size_t>(row)].caption.view());
    // Example: a caption beginning "3" selects entries[2]; a leading number below 1 or past the
    // plan's size gives nothing.
    if (place < 1 || static_cast<std::size_t>(place) > run_.plan.entries.size()) {
        return nullptr;
    }
    return &run_.plan.entries[static_cast<std::size_t>(place - 1)];
}

void TFormRES::BitBtn2Click() {
    const PlanEntry* entry = selectedEntry();
    if (!entry) {
        showMessage(this, QStringLiteral("Постройте план и выберите в таблице батарею."));
        return;
    }
    // entry->battery indexes run_.batteries; the limit line comes from settings_ and the trend's
    // far end from the plan's horizon.
    ShowBatteryChart(*ChartBAT->chart(), run_.batteries[entry->battery], entry->forecast,
                     settings_.limits.capacityPercent, run_.plan.horizonEnd);
    // Switching to the battery tab shows the new chart and makes it the one a PNG save grabs.
    PageCharts->setCurrentWidget(ChartBAT);
}

void TFormRES::BitBtn3Click() {
    // Both tabs hold a QChartView, so the cast holds for whichever tab is current.
    auto* view = static_cast<QChartView*>(PageCharts->currentWidget());
    const QString fileName = askSaveFileName(
        this, {QStringLiteral("Сохранить график"), QStringLiteral("PNG (*.png)"), "png"});
    // An empty name ends the save with nothing written.
    if (fileName.isEmpty()) {
        return;
    }
    // A chart lays its titles and labels out on a posted event: a chart just drawn has none yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // grab renders the view at its current size; a failed write is reported with the file name.
    if (!view->grab().save(fileName, "PNG")) {
        showMessage(this, QStringLiteral("Не удалось записать файл %1.").arg(fileName));
    }
}

}  // namespace orv::report
