/*
 * Runs the report program's main window: the connection panel, the notes memo, the row total and a
 * table view over table_ through model_. Report windows fill table_ through DeclareReportColumns,
 * AddReportColumn, RunRowLoader and RunCellFiller, which check the connection and refresh the
 * model. The Файл menu then views, saves, prints or exports what table_ and the memo hold. A
 * successful connect sets reportConnected_, shows the memo and hides the panel after a delay; a
 * failed one brings the panel back.
 */
#include "Unit1.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "UnitBAT.h"
#include "UnitCacc.h"
#include "UnitKKB.h"
#include "UnitL.h"
#include "UnitLSVET.h"
#include "UnitNOW.h"
#include "UnitR.h"
#include "UnitRES.h"
#include "UnitWORK.h"
#include "column_widths.h"
#include "cp1251_codec.h"
#include "index_notice.h"
#include "messages.h"
#include "named_timer.h"
#include "remembered_settings.h"
#include "report_controls.h"
#include "report_table_model.h"
#include "spreadsheet_save.h"
#include "text_report.h"
#include "text_viewer.h"

namespace orv::report {
namespace {

// How long the panel stays visible after a successful connect before Timer1 hides it.
constexpr int kPanelHideDelayMs = 1100;
// Period of Timer2; the total box is copied from reportRowCount_, so it can lag behind by up to
// this long.
constexpr int kRowCountRefreshMs = 1000;
constexpr int kTopAreaHeight = 170;

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Зарядная станция - Отчет(23.12.13)"));
    createControls();
    createMenu();
    createReportWindows();
    resize(793, 414);
    KeepWindowPlace(*this);
}

TForm1::~TForm1() {
    // The table dies with this object's members, before QWidget deletes the view that shows it;
    // a view being hidden on the way out still asks for header texts.
    LView->setModel(nullptr);
}

void TForm1::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 8, 260, 150);
    auto* panelLayout = new QGridLayout(Panel1);
    connection_ = addConnectionFields(Panel1, panelLayout, 0, PasswordEcho::Masked);
    BitBtn3 = new QPushButton(QStringLiteral("Подключить"), Panel1);
    BitBtn3->setObjectName("BitBtn3");
    panelLayout->addWidget(BitBtn3, 3, 1);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(connection_.EditP, &QLineEdit::returnPressed, this, &TForm1::BitBtn3Click);
    RestoreConnectionFields(connection_);

    Edit1 = new QLineEdit(central);
    Edit1->setObjectName("Edit1");
    Edit1->setFrame(false);
    Edit1->setReadOnly(true);
    Edit1->setGeometry(280, 12, 110, 22);

    Label5 = new QLabel(QStringLiteral("Примечания"), central);
    Label5->setObjectName("Label5");
    Label5->setGeometry(400, 4, 200, 18);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(400, 22, 370, 110);
    // Hidden until a connect succeeds; BitBtn3Click shows it.
    Memo1->setVisible(false);

    CheckREM = new QCheckBox(QStringLiteral("Добавить в отчет"), central);
    CheckREM->setObjectName("CheckREM");
    CheckREM->setGeometry(400, 138, 180, 22);

    Label4 = new QLabel(QStringLiteral("Всего"), central);
    Label4->setObjectName("Label4");
    Label4->setGeometry(600, 140, 40, 18);
    EditSTR = new QLineEdit(central);
    EditSTR->setObjectName("EditSTR");
    EditSTR->setReadOnly(true);
    EditSTR->setGeometry(645, 138, 80, 22);

    // The model reads table_ in place, so every change to table_ must be followed by a reset or
    // change notice on model_.
    model_ = new ReportTableModel(table_, this);
    LView = createReportView(central, "LView", model_);
    LView->setGeometry(8, kTopAreaHeight, 700, 200);
    connect(LView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TForm1::LViewColumnClick);

    Timer1 = createNamedTimer(this, "Timer1", kPanelHideDelayMs, &TForm1::Timer1Timer);
    Timer2 = createNamedTimer(this, "Timer2", kRowCountRefreshMs, &TForm1::Timer2Timer);
    // Timer2 runs for the window's whole life, while Timer1 is started only by a successful
    // connect.
    Timer2->start();
}

void TForm1::createMenu() {
    // Each item gets an object name, so it can be found by name, and a shortcut; the default empty
    // key sequence sets none.
    auto addItem = [this](QMenu* menu, const char* name, const QString& caption,
                          void (TForm1::*handler)(), const QKeySequence& keys = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    addItem(file, "N4", QStringLiteral("Просмотр"), &TForm1::N4Click, Qt::Key_F3);
    addItem(file, "Excell1", QStringLiteral("Сохранить .xls"), &TForm1::Excell1Click,
            QKeySequence::Save);
    addItem(file, "Xlsx1", QStringLiteral("Сохранить .xlsx..."), &TForm1::Xlsx1Click);
    addItem(file, "Print1", QStringLiteral("Печать..."), &TForm1::Print1Click, QKeySequence::Print);
    addItem(file, "Pdf1", QStringLiteral("Сохранить PDF..."), &TForm1::Pdf1Click);
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Инструменты"));
    addItem(tools, "WORKER", QStringLiteral("Сотрудники"), &TForm1::WORKERClick);
    QMenu* shortReport = menuBar()->addMenu(QStringLiteral("Кратк. отчёт"));
    addItem(shortReport, "Bat", QStringLiteral("Батареи"), &TForm1::BatClick);
    addItem(shortReport, "Rabota", QStringLiteral("Снятые светильники"), &TForm1::RabotaClick);
    addItem(shortReport, "RES", QStringLiteral("Ресурс батарей"), &TForm1::RESClick);
    QMenu* report = menuBar()->addMenu(QStringLiteral("Отчёт"));
    addItem(report, "N3", QStringLiteral("События"), &TForm1::N3Click);
    addItem(report, "N1", QStringLiteral("Ёмкость батареи"), &TForm1::N1Click);
    addItem(report, "NOW", QStringLiteral("В шахте"), &TForm1::NOWClick);
}

void TForm1::createReportWindows() {
    // Every report window is created once here and reused on each menu click; some take this form
    // by reference, others as Qt parent.
    FormRAP = new TFormRAP(*this);
    FormLIST = new TFormLIST(this);
    FormBAT = new TFormBAT(this);
    FormCACC = new TFormCACC(*this);
    FormKKB = new TFormKKB(*this);
    FormLSVET = new TFormLSVET(*this);
    FormWORK = new TFormWORK(*this);
    FormNOW = new TFormNOW(*this);
    connect(this, &TForm1::reportConnectionChanged, FormNOW, &TFormNOW::ReportConnectionChanged);
    FormRES = new TFormRES(*this);
    viewer_ = new TextViewer(this);
}

void TForm1::SetReportName(const std::string& name) {
    reportName_ = name;
}

void TForm1::ClearReportTable() {
    // Both parts are emptied before the model is told, so the view rebuilds on an empty table.
    table_.rows.clear();
    table_.columns.clear();
    model_->tableReset();
}

void TForm1::StartReportText() {
    Memo1->clear();
    reportTextLineCount_ = 0;
    // Every report text begins with a creation line from clock_, and that line is counted like any
    // other.
    AddReportTextLine(ReportCreatedLine(clock_()));
}

void TForm1::AddReportTextLine(const std::string& line) {
    Memo1->appendPlainText(cp1251::toQString(line));
    // The count marks the report's own lines: the printout takes only the first this-many memo
    // lines.
    ++reportTextLineCount_;
}

void TForm1::AddReportColumn(int width) {
    // A new column starts without a caption; SetReportColumnCaption supplies one later.
    table_.columns.push_back({std::string(), width});
    showTable();
}

void TForm1::SetReportColumnCaption(int column, const std::string& caption) {
    // An index outside the columns is ignored, so -1, or a column not yet added, changes nothing.
    if (column >= 0 && static_cast<std::size_t>(column) < table_.columns.size()) {
        table_.columns[static_cast<std::size_t>(column)].caption = caption;
        model_->headerDataChanged(Qt::Horizontal, column, column);
    }
}

void TForm1::ShowQueryError(unsigned number, const std::string& text) {
    showMessage(this, cp1251::toQString(QueryErrorMessage(number, text)));
}

void TForm1::DeclareReportColumns(std::span<const ReportColumn> columns) {
    orv::DeclareReportColumns(table_, columns);
    showTable();
}

LoadResult TForm1::RunRowLoader(const Loader& load, RowCounting counting) {
    // A report window opened before a failed reconnection must not show an empty report as if
    // it had been read.
    if (!RequireConnection()) {
        // Clearing the count keeps the total box from showing the rows of an earlier report.
        reportRowCount_ = 0;
        return {};
    }
    // The loader appends rows into table_; showTable then resets the model and fits the widths
    // once for the whole load.
    const LoadResult loaded = load(&reportDb_, table_);
    showTable();
    // A load that doesn't count leaves the total of the last counted load in place.
    if (counting == RowCounting::Counts) {
        reportRowCount_ = static_cast<int>(loaded.rowsAppended);
    }
    // Rows read before a failure are still shown, then the server's error number and text.
    if (loaded.errorNumber != 0) {
        ShowQueryError(loaded.errorNumber, loaded.errorText);
    }
    return loaded;
}

LoadResult TForm1::RunCellFiller(const Loader& fill) {
    if (!RequireConnection()) {
        return {};
    }
    const LoadResult filled = fill(&reportDb_, table_);
    // Only a cells-changed notice is sent here, and the widths are not refitted as after a row
    // load.
    model_->cellsChanged();
    if (filled.errorNumber != 0) {
        ShowQueryError(filled.errorNumber, filled.errorText);
    }
    return filled;
}

void TForm1::showTable() {
    model_->tableReset();
    FitColumnWidths(*LView, table_);
}

void TForm1::LViewColumnClick(int column) {
    SortReportTable(table_, sort_, column);
    model_->tableReset();
}

std::vector<std::string> TForm1::reportTextLines() const {
    std::vector<std::string> lines;
    const QString text = Memo1->toPlainText();
    // An empty memo gives no lines, rather than the single empty line that split would produce.
    if (text.isEmpty()) {
        return lines;
    }
    for (const QString& line : text.split('\n')) {
        // Characters that Windows-1251 cannot hold are replaced rather than failing the
        // conversion.
        lines.push_back(cp1251::fromQStringReplacing(line));
    }
    return lines;
}

void TForm1::N4Click() {
    ViewTextReport();
}

void TForm1::ViewTextReport() {
    QString problem;
    // The notes go into the file only while CheckREM is ticked.
    if (!WriteTextReportFile(kTextReportFileName, table_, reportTextLines(),
                             CheckREM->isChecked())) {
        // A current folder that was removed has no path any more.
        const QString folder = QDir::currentPath();
        if (folder.isEmpty()) {
            problem = QStringLiteral(
                          "Не удалось записать файл %1: текущая папка программы "
                          "удалена или недоступна.")
                          .arg(kTextReportFileName);
        } else {
            problem = QStringLiteral("Не удалось записать файл %1 в папку %2.")
                          .arg(kTextReportFileName, folder);
        }
    }
    // The viewer is called whether or not the write worked; an empty problem means it succeeded.
    viewer_->showFile(kTextReportFileName, problem);
}

// Saves whatever the table shows, in the spreadsheet layout of the report that built it.
void TForm1::Excell1Click() {
    // The creation time comes from clock_, the same clock as the report text's first line.
    SaveTableAsSpreadsheet(this, table_, reportName_, systemTime(clock_()));
}

// The workbook carries the notes above the table on a sheet of their own.
void TForm1::Xlsx1Click() {
    SaveTableAsXlsx(this, table_, reportTextLines(), reportName_);
}

void TForm1::Print1Click() {
    PrintTable(this, printout());
}

void TForm1::Pdf1Click() {
    SaveTableAsPdf(this, printout());
}

TablePrintout TForm1::printout() const {
    // With reportTextLineCount_ at 3, a memo of five lines gives only its first three as notes.
    QStringList notes = Memo1->toPlainText().split('\n');
    // Columns are taken as the header shows them: hidden ones left out, moved ones in their new
    // place.
    return {model_, ShownColumns(*LView->horizontalHeader()), notes.mid(0, reportTextLineCount_),
            &table_};
}

int TForm1::currentReportRow() const {
    return LView->currentIndex().isValid() ? LView->currentIndex().row() : -1;
}

bool TForm1::RequireConnection() {
    if (reportConnected_) {
        return true;
    }
    showMessage(this, QStringLiteral("База не подключена"), QStringLiteral("Ошибка"));
    return false;
}

void TForm1::BitBtn3Click() {
    const auto credentials = readCredentials(connection_);
    // Box contents that cannot be sent stop here, before any connection attempt, with the reason
    // readCredentials gave.
    if (const QString* problem = std::get_if<QString>(&credentials)) {
        ShowConnectFailure(*problem);
        return;
    }
    const Credentials& typed = std::get<Credentials>(credentials);
    const bool connected = reportDb_.connect(typed.host, typed.user, typed.password, "orvbase");
    // Credentials are kept only for a connection that worked, and the signal goes out either way.
    reportCredentials_ = connected ? std::optional(typed) : std::nullopt;
    emit reportConnectionChanged();
    if (!connected) {
        // The connection it replaced is closed.
        reportConnected_ = false;
        ShowConnectFailure(ConnectFailureMessage(reportDb_));
        return;
    }
    RememberConnectionFields(connection_);
    // The panel hides after kPanelHideDelayMs unless a failed attempt stops Timer1 first.
    Timer1->start();
    Edit1->setText(QStringLiteral("Подключено"));
    Memo1->setVisible(true);
    reportConnected_ = true;
    warnIfTableNamesAreCaseSensitive();
    ShowSlowReportsNotice(*this, reportDb_);
}

// A failed attempt right after a successful one must not let the panel hide: the user corrects
// the boxes and connects again.
void TForm1::ShowConnectFailure(const QString& message) {
    Timer1->stop();
    Panel1->setVisible(true);
    Edit1->setText(QStringLiteral("Ошибка"));
    showMessage(this, message);
}

void TForm1::warnIfTableNamesAreCaseSensitive() {
    std::optional<StoredResult> result = reportDb_.query("SELECT @@lower_case_table_names");
    // Returns quietly when the query fails, yields no row, or holds anything but "0", so only a
    // server known to be case-sensitive gets the warning.
    if (!result || !result->next() || result->cell(0) != std::optional<std::string_view>("0")) {
        return;
    }
    showMessage(this,
                QStringLiteral("Сервер различает регистр букв в именах таблиц "
                               "(lower_case_table_names = 0), а отчёты называют таблицы "
                               "в разном регистре: они будут завершаться ошибкой «таблица не "
                               "существует». Установите на сервере lower_case_table_names = 1."),
                QStringLiteral("Внимание"));
}

void TForm1::Timer1Timer() {
    Panel1->setVisible(false);
    Timer1->stop();
}

void TForm1::Timer2Timer() {
    EditSTR->setText(QString::number(reportRowCount_));
}

void TForm1::OpenReportWindow(QWidget* window, int dx, int dy) {
    // FormNOW, FormLIST and FormBAT are not in this list, so opening a report leaves them as they
    // are.
    for (QWidget* other : {static_cast<QWidget*>(FormRAP), static_cast<QWidget*>(FormCACC),
                           static_cast<QWidget*>(FormKKB), static_cast<QWidget*>(FormLSVET),
                           static_cast<QWidget*>(FormWORK), static_cast<QWidget*>(FormRES)}) {
        if (other != window) {
            other->hide();
        }
    }
    ShowReportWindow(window, dx, dy);
}

void TForm1::ShowReportWindow(QWidget* window, int dx, int dy) {
    // Without a connection nothing is shown, although OpenReportWindow has already hidden the
    // others.
    if (!RequireConnection()) {
        return;
    }
    // Offsets are taken from the main window's position; for example, N3 puts FormRAP 160 to the
    // right and 110 down.
    window->move(x() + dx, y() + dy);
    window->show();
    window->raise();
}

void TForm1::N3Click() {
    OpenReportWindow(FormRAP, 160, 110);
}
void TForm1::N1Click() {
    OpenReportWindow(FormCACC, 200, 80);
}
void TForm1::BatClick() {
    OpenReportWindow(FormKKB, 190, 60);
}
void TForm1::RabotaClick() {
    OpenReportWindow(FormLSVET, 200, 70);
}
void TForm1::WORKERClick() {
    OpenReportWindow(FormWORK, 180, 50);
}
void TForm1::RESClick() {
    OpenReportWindow(FormRES, 150, 50);
}
// The board stays open beside the report windows, so opening it hides none of them.
void TForm1::NOWClick() {
    ShowReportWindow(FormNOW, 120, 40);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize() {
    // Leaves margins of 30 in width and 210 in height, clamped at 0, so a very small window never
    // gives a negative size.
    LView->resize(std::max(0, width() - 30), std::max(0, height() - 210));
}

}  // namespace orv::report
