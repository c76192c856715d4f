/*
 * Runs the live board window, which reads through its own BoardFeed rather than the frame's table.
 * A refresh is asked for by the button, the timer or each show, and the feed's refreshed signal
 * leads to showSnapshot. That turns the snapshot into BoardLines, rebuilds the overdue set, fills
 * the window's table, and updates the counts, the section list and the status line. The shift,
 * look-back hours, auto-refresh flag and interval are read from QSettings under "board/" and
 * written back on each change. Sort order, selection and scroll position are carried across
 * refreshes by the lamp column's text.
 */
#include "UnitNOW.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include "board_table_model.h"
#include "board_texts.h"
#include "column_widths.h"
#include "cp1251_codec.h"
#include "named_timer.h"
#include "print_commands.h"
#include "report_controls.h"
#include "report_table_model.h"
#include "roll_call.h"
#include "row_loader.h"
#include "spreadsheet_save.h"
#include "time_filter.h"
#include "window_controls.h"

namespace orv::report {
namespace {

// Both are measured before the menu bar: resizeEvent adds menuHeight_ to kTableTop, and the list
// sits to the right of the table at kListWidth.
constexpr int kTableTop = 100;
constexpr int kListWidth = 210;
// Used when QSettings holds no value yet: refresh seconds, look-back hours and the shift text.
constexpr int kDefaultInterval = 30;
constexpr int kDefaultLookBackHours = 24;
const QString kDefaultShift = QStringLiteral("08:30");
constexpr double kRollCallPoints = 14;

QSpinBox* createSpinBox(QWidget* parent, const char* name, int minimum, int maximum, int value,
                        QRect place) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range is set before the value because QSpinBox clamps a value to the range in force,
    // which starts at 0..99, so a value above 99 set first would be cut to 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setGeometry(place);
    return box;
}

}  // namespace

TFormNOW::TFormNOW(ReportFrame& frame)
    : ReportWindow(frame.frameWidget(), "FormNOW", QStringLiteral("В шахте"), QSize(980, 520)),
      frame_(frame),
      feed_(new BoardFeed(this)) {
    createControls();
    createTable();
    // Runs after every other widget exists because it moves each direct child down by the menu's
    // height; a control made later would sit under the menu.
    createMenu();
    // Needs every box and TimerNOW to exist. While the window is still hidden, its
    // applyTimerSettings only sets the interval and leaves the timer stopped.
    readSettings();
    sort_.DurationColumn = kBoardDurationColumn;
    // The feed reads with the frame's credentials; ReportConnectionChanged hands it new ones.
    feed_->setCredentials(frame_.reportCredentials());
    connect(feed_, &BoardFeed::refreshed, this, &TFormNOW::showSnapshot);
}

// Reads nothing now: the next refresh, from the button, the timer or the next show, passes
// reloadNeeded_ to the feed.
void TFormNOW::ReportConnectionChanged() {
    feed_->setCredentials(frame_.reportCredentials());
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
    // The range runs from 1 hour to 24 * 365 = 8760 hours; readBoardSettings turns the hours into
    // seconds.
    SpinBACK =
        createSpinBox(this, "SpinBACK", 1, 24 * 365, kDefaultLookBackHours, {262, 28, 80, 24});
    CheckAUTO =
        createCheckBox(this, "CheckAUTO", QStringLiteral("Обновлять"), true, {360, 8, 110, 20});
    // The range is 5 to 3600 seconds; applyTimerSettings multiplies by 1000, so the largest
    // interval is 3,600,000 ms, well inside int.
    SpinREFRESH = createSpinBox(this, "SpinREFRESH", 5, 3600, kDefaultInterval, {360, 28, 70, 24});
    SpinREFRESH->setSuffix(QStringLiteral(" с"));
    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Обновить"), {480, 8, 110, 28});
    BitBtn2 = createButton(this, "BitBtn2", QStringLiteral("Сохранить .xls"), {600, 8, 130, 28});
    BitBtnXLSX =
        createButton(this, "BitBtnXLSX", QStringLiteral("Сохранить .xlsx..."), {740, 8, 150, 28});
    // The print dialog offers a PDF file too; "Файл" has the PDF at once.
    BitBtnROLL = createButton(this, "BitBtnROLL", QStringLiteral("Перекличка"), {790, 40, 100, 28});
    EditUPD = createFlatBox(this, "EditUPD", {480, 44, 300, 22});
    LabelMARK = createLabel(this, "LabelMARK",
                            QStringLiteral("* снят раньше начала просмотра; красным — задержались"),
                            {8, 70, 460, 18});
    // It gets no geometry here; resizeEvent places it to the right of the table.
    ListUCH = new QListWidget(this);
    ListUCH->setObjectName("ListUCH");

    connect(BitBtn1, &QPushButton::clicked, this, &TFormNOW::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormNOW::BitBtn2Click);
    connect(BitBtnXLSX, &QPushButton::clicked, this, &TFormNOW::BitBtnXLSXClick);
    connect(BitBtnROLL, &QPushButton::clicked, this, &TFormNOW::RollPrintClick);
    connect(MaskSHIFT, &QLineEdit::editingFinished, this, [this] {
        // readShift runs first so that rememberSettings sees the "invalid" property it sets.
        // showBoard then recounts overdue lamps under the new shift from the last snapshot,
        // without a server read.
        readShift();
        rememberSettings();
        showBoard();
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
    // Made last among the controls because readSettings and the box handlers restart it. Its
    // interval here is replaced by applyTimerSettings.
    TimerNOW =
        createNamedTimer(this, "TimerNOW", kDefaultInterval * 1000, &TFormNOW::TimerNOWTimer);
}

void TFormNOW::createTable() {
    DeclareReportColumns(table_, boardColumns());
    model_ = new BoardTableModel(
        table_,
        [this](const ReportRow& row) {
            // It looks up the row's lamp text in overdueLamps_. showBoard rebuilds that set before
            // tableReset, so the red rows match the rows shown.
            return overdueLamps_.contains(ReportTable::cellText(row, kBoardLampColumn));
        },
        this);
    LViewNOW = createReportView(this, "LViewNOW", model_);
    // The table is still empty here; showBoard fits the widths once more, to the first rows it
    // shows.
    FitColumnWidths(*LViewNOW, table_);
    connect(LViewNOW->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormNOW::LViewNOWColumnClick);
}

// Above the controls, which are placed from the window's top.
void TFormNOW::createMenu() {
    menuBar_ = new QMenuBar(this);
    QMenu& file = *menuBar_->addMenu(QStringLiteral("Файл"));
    AddPrintActions(
        file, [this] { Print1Click(); }, [this] { Pdf1Click(); });
    file.addSeparator();
    file.addAction(QStringLiteral("Перекличка: печать..."), this, &TFormNOW::RollPrintClick)
        ->setObjectName("RollPrint");
    file.addAction(QStringLiteral("Перекличка: сохранить PDF..."), this, &TFormNOW::RollPdfClick)
        ->setObjectName("RollPdf");
    // Taken from sizeHint because the bar gets its geometry only in resizeEvent.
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
    // setText does not emit editingFinished, so the stored shift is parsed here. If the stored
    // shift is invalid, shiftSeconds_ keeps BoardSettings' default.
    readShift();
    SpinBACK->setValue(settings.value("board/lookBackHours", kDefaultLookBackHours).toInt());
    CheckAUTO->setChecked(settings.value("board/autoRefresh", true).toBool());
    SpinREFRESH->setValue(settings.value("board/refreshSeconds", kDefaultInterval).toInt());
    // The blockers silenced the toggled and valueChanged handlers, so the timer is set up once
    // here from the values just read.
    applyTimerSettings();
}

// A shift the box does not hold whole is marked and not taken: the board keeps the last valid one,
// since an empty one would make every lamp overdue.
void TFormNOW::readShift() {
    const std::optional<std::int64_t> shift = ParseShiftSeconds(MaskSHIFT->text().toStdString());
    QPalette palette = MaskSHIFT->palette();
    palette.setColor(QPalette::Base, shift ? QColor(Qt::white) : QColor(255, 200, 200));
    MaskSHIFT->setPalette(palette);
    // rememberSettings reads this property, so a shift that was not accepted never replaces the
    // stored one.
    MaskSHIFT->setProperty("invalid", !shift);
    MaskSHIFT->setToolTip(shift ? QString()
                                : QStringLiteral("Смена не принята: укажите от 00:01 до 23:59"));
    if (shift) {
        shiftSeconds_ = *shift;
    }
}

// It writes all four settings at once, whichever box changed; the shift is skipped while its box
// is marked invalid.
void TFormNOW::rememberSettings() const {
    QSettings settings;
    if (!MaskSHIFT->property("invalid").toBool()) {
        settings.setValue("board/shift", MaskSHIFT->text());
    }
    settings.setValue("board/lookBackHours", SpinBACK->value());
    settings.setValue("board/autoRefresh", CheckAUTO->isChecked());
    settings.setValue("board/refreshSeconds", SpinREFRESH->value());
}

void TFormNOW::applyTimerSettings() {
    // The interval is set even when the timer is then stopped, so the next start uses it: 30
    // seconds gives 30000 ms.
    TimerNOW->setInterval(SpinREFRESH->value() * 1000);
    // A hidden window never polls the server; showEvent calls this again when the window
    // reappears.
    if (CheckAUTO->isChecked() && isVisible()) {
        TimerNOW->start();
    } else {
        TimerNOW->stop();
    }
}

BoardSettings TFormNOW::readBoardSettings() const {
    BoardSettings settings;
    settings.shiftSeconds = shiftSeconds_;
    // The hours are widened to 64 bits before multiplying: 24 hours gives 86400 seconds.
    settings.lookBackSeconds = static_cast<std::int64_t>(SpinBACK->value()) * 3600;
    return settings;
}

void TFormNOW::showEvent(QShowEvent* event) {
    ReportWindow::showEvent(event);
    // The feed keeps retrying only while the window is shown, and the immediate refresh keeps the
    // board from opening on an old list.
    feed_->setRetrying(true);
    applyTimerSettings();
    BitBtn1Click();
}

void TFormNOW::hideEvent(QHideEvent* event) {
    ReportWindow::hideEvent(event);
    // Retrying and polling both stop while the window is hidden.
    feed_->setRetrying(false);
    TimerNOW->stop();
}

void TFormNOW::resizeEvent(QResizeEvent* event) {
    ReportWindow::resizeEvent(event);
    // For a 980-pixel-wide window the table is 980 - 210 - 24 = 746 wide and the list starts at x
    // = 16 + 746 = 762, leaving 8 pixels at the right edge. std::max keeps the sizes at zero or
    // above in a tiny window.
    const int tableWidth = std::max(0, width() - kListWidth - 24);
    const int top = kTableTop + menuHeight_;
    const int tableHeight = std::max(0, height() - top - 8);
    menuBar_->setGeometry(0, 0, width(), menuHeight_);
    LViewNOW->setGeometry(8, top, tableWidth, tableHeight);
    ListUCH->setGeometry(16 + tableWidth, top, kListWidth, tableHeight);
}

// Asks for a refresh and returns at once; the board shows its outcome when it arrives. Never asks
// anything: a timer calls it too, and a lost server only shows in EditUPD until it answers again.
void TFormNOW::BitBtn1Click() {
    std::optional<std::string> pinned;
    // When a station clock is set, its time is sent in "yyyy-MM-dd HH:mm:ss" form. Otherwise
    // pinned stays empty and the server's own clock is used.
    if (stationClock_) {
        pinned = stationClock_().toString("yyyy-MM-dd HH:mm:ss").toStdString();
    }
    feed_->requestRefresh(readBoardSettings().lookBackSeconds, reloadNeeded_, std::move(pinned));
    // Cleared once a request carries it, so only one refresh after a change asks for the whole
    // board.
    reloadNeeded_ = false;
}

void TFormNOW::TimerNOWTimer() {
    BitBtn1Click();
}

void TFormNOW::showSnapshot() {
    showBoard();
    showUpdated();
}

void TFormNOW::showUpdated() {
    const BoardSnapshot& snapshot = feed_->snapshot();
    QPalette palette = EditUPD->palette();
    palette.setColor(QPalette::Text, snapshot.succeeded ? QColor(Qt::black) : QColor(Qt::red));
    EditUPD->setPalette(palette);
    if (snapshot.succeeded) {
        // There are three cases. On success the text is black and shows the server's time. After a
        // failure with lostSince set, it is red and gives the moment the server was last heard.
        // Otherwise it is red and shows the query error.
        EditUPD->setText(BoardUpdatedLine(snapshot.serverNow));
    } else if (snapshot.lostSince) {
        EditUPD->setText(QStringLiteral("Нет связи с сервером с ") +
                         QString::fromStdString(BoardMomentTime(*snapshot.lostSince)));
    } else {
        EditUPD->setText(
            cp1251::toQString(QueryErrorMessage(snapshot.errorNumber, snapshot.errorText))
                .replace('\r', ' '));
    }
}

// The board as the last refresh read it, its times counted on by the station's clock.
void TFormNOW::showBoard() {
    const BoardSnapshot& snapshot = feed_->snapshot();
    // The selection and scroll positions are read before tableReset drops them, and the selection
    // is kept by lamp text because rows move.
    const std::set<std::string> selected = selectedLamps();
    const int vertical = LViewNOW->verticalScrollBar()->value();
    const int horizontal = LViewNOW->horizontalScrollBar()->value();

    lines_ = BoardLines(*snapshot.lamps, snapshot.stationNow(), readBoardSettings());
    // Cleared before the new lines are scanned, since its views point into the lamps of the
    // snapshot shown before.
    overdueLamps_.clear();
    overdueLamps_.reserve(lines_.size());
    for (const BoardLine& line : lines_) {
        if (line.overdue) {
            overdueLamps_.insert(line.lamp->tabNum);
        }
    }
    FillBoardTable(lines_, table_);
    // Only a user's column click turns on re-sorting; until then the rows keep the order
    // FillBoardTable gives.
    if (sortedByUser_) {
        SortReportTableAgain(table_, sort_);
    }
    // The model is reset only once both the table and the overdue set are current, so the colours
    // and the rows agree.
    model_->tableReset();
    // The widths are fitted only once, to the first non-empty table, so later refreshes keep the
    // widths the user set.
    if (!columnsFitted_ && !table_.rows.empty()) {
        FitColumnWidths(*LViewNOW, table_);
        columnsFitted_ = true;
    }
    selectLamps(selected);
    LViewNOW->verticalScrollBar()->setValue(vertical);
    LViewNOW->horizontalScrollBar()->setValue(horizontal);
    showCounts(lines_);
}

// Setting a box's text lays it out and repaints it, even the same text.
void TFormNOW::showCount(QLineEdit& box, std::size_t count) {
    const QString text = QString::number(count);
    if (box.text() != text) {
        box.setText(text);
    }
}

void TFormNOW::showCounts(const std::vector<BoardLine>& lines) {
    showCount(*EditNOW, lines.size());
    showCount(*EditLATE, overdueLamps_.size());
    showSections(CountBySection(lines));
}

// The same sections keep their items and only changed counts are written, so that the user's
// place in the list stays and a refresh that changes nothing costs nothing.
void TFormNOW::showSections(std::vector<SectionCount> sections) {
    const auto line = [](const SectionCount& count) {
        return cp1251::toQString(SectionLine(count));
    };
    // The four-iterator std::equal also compares lengths, so a section added or dropped rebuilds
    // the list.
    const bool sameSections = std::equal(
        sections.begin(), sections.end(), listedSections_.begin(), listedSections_.end(),
        [](const SectionCount& a, const SectionCount& b) { return a.section == b.section; });
    if (sameSections) {
        for (std::size_t i = 0; i < sections.size(); ++i) {
            // Compares the whole SectionCount, so only an entry whose count changed is rewritten.
            if (sections[i] != listedSections_[i]) {
                ListUCH->item(static_cast<int>(i))->setText(line(sections[i]));
            }
        }
    } else {
        ListUCH->clear();
        for (const SectionCount& count : sections) {
            ListUCH->addItem(line(count));
        }
    }
    // Kept for the next refresh's comparison.
    listedSections_ = std::move(sections);
}

std::set<std::string> TFormNOW::selectedLamps() const {
    std::set<std::string> lamps;
    for (const QModelIndex& index : LViewNOW->selectionModel()->selectedRows()) {
        const auto row = static_cast<std::size_t>(index.row());
        // Rows outside the table are skipped. Lamps are kept by text, not row number, because
        // sorting and refreshing move rows.
        if (row < table_.rows.size()) {
            lamps.emplace(ReportTable::cellText(table_.rows[row], kBoardLampColumn));
        }
    }
    return lamps;
}

void TFormNOW::selectLamps(const std::set<std::string>& lamps) {
    // With nothing to restore, the selection is left as the reset left it.
    if (lamps.empty()) {
        return;
    }
    QItemSelection selection;
    for (std::size_t row = 0; row < table_.rows.size(); ++row) {
        if (lamps.count(std::string(ReportTable::cellText(table_.rows[row], kBoardLampColumn)))) {
            const int at = static_cast<int>(row);
            // Each matching row is selected across every column, so the selection covers whole
            // rows.
            selection.select(model_->index(at, 0), model_->index(at, model_->columnCount() - 1));
        }
    }
    LViewNOW->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TFormNOW::LViewNOWColumnClick(int column) {
    const std::set<std::string> selected = selectedLamps();
    SortReportTable(table_, sort_, column);
    // From now on each refresh re-sorts by this state.
    sortedByUser_ = true;
    model_->tableReset();
    selectLamps(selected);
}

void TFormNOW::BitBtn2Click() {
    // The creation time comes from clock_, this machine's clock, not the station's.
    SaveTableAsSpreadsheet(this, table_, kBoardReportName, systemTime(clock_()));
}

void TFormNOW::BitBtnXLSXClick() {
    std::vector<std::string> lines;
    for (const QString& line : notes()) {
        // The notes are converted to CP1251 line by line for the .xlsx file.
        lines.push_back(cp1251::fromQStringReplacing(line));
    }
    SaveTableAsXlsx(this, table_, lines, kBoardReportName);
}

void TFormNOW::Print1Click() {
    PrintTable(this, printout());
}

void TFormNOW::Pdf1Click() {
    SaveTableAsPdf(this, printout());
}

// What the board shows above its table: its counts and the time of the last refresh.
QStringList TFormNOW::notes() const {
    // The status box is taken as shown, so an outage or error message reaches printouts and the
    // .xlsx file as well.
    return {BoardCountsLine(lines_.size(), overdueLamps_.size()), EditUPD->text()};
}

// The board as it stands: its notes above the rows shown.
TablePrintout TFormNOW::printout() const {
    // The printout uses the columns the header shows, with the board's notes above them.
    return {model_, ShownColumns(*LViewNOW->horizontalHeader()), notes(), &table_};
}

// The lines shown, so that the list holds the people the board shows, the last list read while
// the server is silent.
TablePrintout TFormNOW::rollCall(ReportTable& table, QAbstractItemModel& model) const {
    // It is filled from the last lines read, with no server query.
    FillRollCallTable(lines_, table);
    const BoardSnapshot& snapshot = feed_->snapshot();
    QStringList title;
    for (const std::string& line :
         RollCallTitle(lines_.size(), snapshot.serverNow, snapshot.lostSince)) {
        title << cp1251::toQString(line);
    }
    std::vector<PrintColumn> columns;
    // Every column of the roll-call table is printed, in table order, at its own width.
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        columns.push_back({static_cast<int>(column), table.columns[column].width});
    }
    // The result points at the caller's table and model, so it must not outlive them.
    return {&model, std::move(columns), title, &table, kRollCallPoints};
}

void TFormNOW::printRollCall(bool toPdf) {
    ReportTable table;
    ReportTableModel model(table);
    const TablePrintout printout = rollCall(table, model);
    // rollCall fills the table after the model was built on it, so the reset makes the model show
    // the rows before printing.
    model.tableReset();
    if (toPdf) {
        SaveTableAsPdf(this, printout);
    } else {
        PrintTable(this, printout);
    }
}

void TFormNOW::RollPrintClick() {
    printRollCall(false);
}

void TFormNOW::RollPdfClick() {
    printRollCall(true);
}

}  // namespace orv::report
