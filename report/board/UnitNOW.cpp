#include "UnitNOW.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include "board_table_model.h"
#include "column_widths.h"
#include "cp1251_codec.h"
#include "named_timer.h"
#include "print_commands.h"
#include "report_controls.h"
#include "row_loader.h"
#include "spreadsheet_save.h"
#include "time_filter.h"
#include "window_controls.h"

namespace orv::report {
namespace {

constexpr int kTableTop = 100;
constexpr int kListWidth = 210;
constexpr int kDefaultInterval = 30;
constexpr int kDefaultLookBackHours = 24;
const QString kDefaultShift = QStringLiteral("08:30");

BoardMoment momentOf(const QDateTime& when) {
    return ParseBoardMoment(when.date().toString("yyyy-MM-dd").toStdString(),
                            when.time().toString("HH:mm:ss").toStdString())
        .value_or(0);
}

QSpinBox* createSpinBox(QWidget* parent, const char* name, int minimum, int maximum, int value,
                        QRect place) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setGeometry(place);
    return box;
}

}  // namespace

TFormNOW::TFormNOW(ReportFrame& frame, ReportClock clock)
    : ReportWindow(frame.frameWidget(), "FormNOW", QStringLiteral("В шахте"), QSize(980, 520)),
      frame_(frame),
      clock_(std::move(clock)),
      source_(frame.reportDb()) {
    createControls();
    createTable();
    createMenu();
    readSettings();
}

void TFormNOW::ReportConnectionChanged() {
    // What was read came from the connection before; another server has other record numbers.
    reloadNeeded_ = true;
}

TFormNOW::~TFormNOW() {
    // The table dies with this object's members, before QWidget deletes the view that shows it.
    LViewNOW->setModel(nullptr);
}

void TFormNOW::createControls() {
    LabelNOW = createLabel(this, "LabelNOW", QStringLiteral("В шахте"), {8, 8, 80, 18});
    EditNOW = createFlatBox(this, "EditNOW", {8, 28, 80, 22});
    LabelLATE = createLabel(this, "LabelLATE", QStringLiteral("Задержались"), {96, 8, 90, 18});
    EditLATE = createFlatBox(this, "EditLATE", {96, 28, 80, 22});
    LabelSHIFT = createLabel(this, "LabelSHIFT", QStringLiteral("Смена"), {194, 8, 60, 18});
    MaskSHIFT = createTimeBox(this, "MaskSHIFT", kDefaultShift, {194, 28, 60, 24});
    LabelBACK = createLabel(this, "LabelBACK", QStringLiteral("Просмотр, ч"), {262, 8, 90, 18});
    SpinBACK =
        createSpinBox(this, "SpinBACK", 1, 24 * 365, kDefaultLookBackHours, {262, 28, 80, 24});
    CheckAUTO =
        createCheckBox(this, "CheckAUTO", QStringLiteral("Обновлять"), true, {360, 8, 110, 20});
    SpinREFRESH = createSpinBox(this, "SpinREFRESH", 5, 3600, kDefaultInterval, {360, 28, 70, 24});
    SpinREFRESH->setSuffix(QStringLiteral(" с"));
    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Обновить"), {480, 8, 110, 28});
    BitBtn2 = createButton(this, "BitBtn2", QStringLiteral("Сохранить .xls"), {600, 8, 130, 28});
    EditUPD = createFlatBox(this, "EditUPD", {480, 44, 300, 22});
    LabelMARK = createLabel(this, "LabelMARK",
                            QStringLiteral("* снят раньше начала просмотра; красным — задержались"),
                            {8, 70, 460, 18});
    ListUCH = new QListWidget(this);
    ListUCH->setObjectName("ListUCH");

    connect(BitBtn1, &QPushButton::clicked, this, &TFormNOW::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormNOW::BitBtn2Click);
    connect(MaskSHIFT, &QLineEdit::editingFinished, this, [this] {
        rememberSettings();
        showBoard(momentOf(clock_()));
    });
    connect(SpinBACK, &QSpinBox::valueChanged, this, [this] {
        // Another window start needs another first load.
        reloadNeeded_ = true;
        rememberSettings();
    });
    connect(CheckAUTO, &QCheckBox::toggled, this, [this] {
        rememberSettings();
        applyTimerSettings();
    });
    connect(SpinREFRESH, &QSpinBox::valueChanged, this, [this] {
        rememberSettings();
        applyTimerSettings();
    });
    TimerNOW =
        createNamedTimer(this, "TimerNOW", kDefaultInterval * 1000, &TFormNOW::TimerNOWTimer);
}

void TFormNOW::createTable() {
    DeclareReportColumns(table_, boardColumns());
    model_ = new BoardTableModel(
        table_,
        [this](const ReportRow& row) {
            return overdueLamps_.count(std::string(ReportTable::cellText(row, kBoardLampColumn))) >
                   0;
        },
        this);
    LViewNOW = createReportView(this, "LViewNOW", model_);
    FitColumnWidths(*LViewNOW, table_);
    connect(LViewNOW->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormNOW::LViewNOWColumnClick);
}

// Above the controls, which are placed from the window's top.
void TFormNOW::createMenu() {
    menuBar_ = new QMenuBar(this);
    AddPrintActions(
        *menuBar_->addMenu(QStringLiteral("Файл")), [this] { Print1Click(); },
        [this] { Pdf1Click(); });
    menuHeight_ = menuBar_->sizeHint().height();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != menuBar_) {
            child->move(child->x(), child->y() + menuHeight_);
        }
    }
}

void TFormNOW::readSettings() {
    // Each box would remember every other one as it stands, the ones not read yet too.
    const QSignalBlocker blockBack(SpinBACK);
    const QSignalBlocker blockAuto(CheckAUTO);
    const QSignalBlocker blockRefresh(SpinREFRESH);
    const QSettings settings;
    MaskSHIFT->setText(settings.value("board/shift", kDefaultShift).toString());
    SpinBACK->setValue(settings.value("board/lookBackHours", kDefaultLookBackHours).toInt());
    CheckAUTO->setChecked(settings.value("board/autoRefresh", true).toBool());
    SpinREFRESH->setValue(settings.value("board/refreshSeconds", kDefaultInterval).toInt());
    applyTimerSettings();
}

void TFormNOW::rememberSettings() const {
    QSettings settings;
    settings.setValue("board/shift", MaskSHIFT->text());
    settings.setValue("board/lookBackHours", SpinBACK->value());
    settings.setValue("board/autoRefresh", CheckAUTO->isChecked());
    settings.setValue("board/refreshSeconds", SpinREFRESH->value());
}

void TFormNOW::applyTimerSettings() {
    TimerNOW->setInterval(SpinREFRESH->value() * 1000);
    if (CheckAUTO->isChecked() && isVisible()) {
        TimerNOW->start();
    } else {
        TimerNOW->stop();
    }
}

BoardSettings TFormNOW::readBoardSettings() const {
    const TimeBoxValue shift = ParseTimeBox(MaskSHIFT->text().toStdString());
    BoardSettings settings;
    settings.shiftSeconds = static_cast<std::int64_t>(shift.minuteOfDay) * 60;
    settings.lookBackSeconds = static_cast<std::int64_t>(SpinBACK->value()) * 3600;
    return settings;
}

void TFormNOW::showEvent(QShowEvent* event) {
    ReportWindow::showEvent(event);
    applyTimerSettings();
    BitBtn1Click();
}

void TFormNOW::hideEvent(QHideEvent* event) {
    ReportWindow::hideEvent(event);
    TimerNOW->stop();
}

void TFormNOW::resizeEvent(QResizeEvent* event) {
    ReportWindow::resizeEvent(event);
    const int tableWidth = std::max(0, width() - kListWidth - 24);
    const int top = kTableTop + menuHeight_;
    const int tableHeight = std::max(0, height() - top - 8);
    menuBar_->setGeometry(0, 0, width(), menuHeight_);
    LViewNOW->setGeometry(8, top, tableWidth, tableHeight);
    ListUCH->setGeometry(16 + tableWidth, top, kListWidth, tableHeight);
}

// Refreshes now. Never asks anything: a timer calls it too, and a lost server only shows in
// EditUPD until it answers again.
void TFormNOW::BitBtn1Click() {
    const QDateTime now = clock_();
    const BoardMoment moment = momentOf(now);
    const BoardMoment windowStart = moment - readBoardSettings().lookBackSeconds;
    const bool succeeded = reloadNeeded_ ? source_.Load(windowStart) : source_.Refresh(windowStart);
    if (succeeded) {
        reloadNeeded_ = false;
        lostSince_.reset();
    } else if (IsServerUnreachable(source_.errorNumber())) {
        // The server may come back with other data (restored, recreated): read it afresh then.
        reloadNeeded_ = true;
        if (!lostSince_) {
            lostSince_ = now;
        }
    }
    showBoard(moment);
    showUpdated(succeeded);
}

void TFormNOW::TimerNOWTimer() {
    BitBtn1Click();
}

void TFormNOW::showUpdated(bool succeeded) {
    QPalette palette = EditUPD->palette();
    palette.setColor(QPalette::Text, succeeded ? QColor(Qt::black) : QColor(Qt::red));
    EditUPD->setPalette(palette);
    if (succeeded) {
        EditUPD->setText(QStringLiteral("Обновлено ") + clock_().toString("HH:mm:ss"));
    } else if (lostSince_) {
        EditUPD->setText(QStringLiteral("Нет связи с сервером с ") +
                         lostSince_->toString("HH:mm:ss"));
    } else {
        EditUPD->setText(
            cp1251::toQString(QueryErrorMessage(source_.errorNumber(), source_.errorText()))
                .replace('\r', ' '));
    }
}

void TFormNOW::showBoard(BoardMoment now) {
    const std::set<std::string> selected = selectedLamps();
    const int vertical = LViewNOW->verticalScrollBar()->value();
    const int horizontal = LViewNOW->horizontalScrollBar()->value();

    const std::vector<BoardLine> lines =
        BoardLines(source_.lamps(), source_.holders(), now, readBoardSettings());
    overdueLamps_.clear();
    for (const BoardLine& line : lines) {
        if (line.overdue) {
            overdueLamps_.insert(line.lamp->tabNum);
        }
    }
    FillBoardTable(lines, table_);
    if (sortedByUser_) {
        SortReportTableAgain(table_, sort_);
    }
    model_->tableReset();
    if (!columnsFitted_ && !table_.rows.empty()) {
        FitColumnWidths(*LViewNOW, table_);
        columnsFitted_ = true;
    }
    selectLamps(selected);
    LViewNOW->verticalScrollBar()->setValue(vertical);
    LViewNOW->horizontalScrollBar()->setValue(horizontal);
    showCounts(lines);
}

void TFormNOW::showCounts(const std::vector<BoardLine>& lines) {
    EditNOW->setText(QString::number(lines.size()));
    EditLATE->setText(QString::number(overdueLamps_.size()));
    QStringList sections;
    for (const SectionCount& count : CountBySection(lines)) {
        sections.append(cp1251::toQString(SectionLine(count)));
    }
    // Most refreshes change no count: the list then keeps its items and the user's place in it.
    if (sections != listedSections_) {
        ListUCH->clear();
        ListUCH->addItems(sections);
        listedSections_ = sections;
    }
}

std::set<std::string> TFormNOW::selectedLamps() const {
    std::set<std::string> lamps;
    for (const QModelIndex& index : LViewNOW->selectionModel()->selectedRows()) {
        const auto row = static_cast<std::size_t>(index.row());
        if (row < table_.rows.size()) {
            lamps.emplace(ReportTable::cellText(table_.rows[row], kBoardLampColumn));
        }
    }
    return lamps;
}

void TFormNOW::selectLamps(const std::set<std::string>& lamps) {
    if (lamps.empty()) {
        return;
    }
    QItemSelection selection;
    for (std::size_t row = 0; row < table_.rows.size(); ++row) {
        if (lamps.count(std::string(ReportTable::cellText(table_.rows[row], kBoardLampColumn)))) {
            const int at = static_cast<int>(row);
            selection.select(model_->index(at, 0), model_->index(at, model_->columnCount() - 1));
        }
    }
    LViewNOW->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TFormNOW::LViewNOWColumnClick(int column) {
    const std::set<std::string> selected = selectedLamps();
    SortReportTable(table_, sort_, column);
    sortedByUser_ = true;
    model_->tableReset();
    selectLamps(selected);
}

void TFormNOW::BitBtn2Click() {
    SaveTableAsSpreadsheet(this, table_, kBoardReportName);
}

void TFormNOW::Print1Click() {
    PrintTable(this, printout());
}

void TFormNOW::Pdf1Click() {
    SaveTableAsPdf(this, printout());
}

// The board as it stands: its counts and the time of the last refresh above the rows shown.
TablePrintout TFormNOW::printout() const {
    const QString counts =
        QStringLiteral("%1: %2, %3: %4")
            .arg(LabelNOW->text(), EditNOW->text(), LabelLATE->text(), EditLATE->text());
    return {model_, ShownColumns(*LViewNOW->horizontalHeader()), {counts, EditUPD->text()}, &table_};
}

}  // namespace orv::report
