/*
 * The employee register window. The kBoxes table drives it: it creates each box and label, places
 * them through placeOf, reads them into EmployeeBoxes through member pointers and fills them back
 * from a clicked row. Listing runs readFilter, EmployeeListStatement and LoadEmployeeRows into
 * table_, then tableReset and the column fit. Each change runs readBoxes and checkRecord, builds a
 * statement and passes it to runChange, which checks the filter again, executes the statement and
 * reloads. Every refusal is told in a message box and leaves the shown list as it was.
 */
#include "Unit2.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>

#include "column_widths.h"
#include "cp1251_codec.h"
#include "employee_list.h"
#include "filter_text.h"
#include "messages.h"
#include "report_table_model.h"
#include "whole_number.h"
#include "window_controls.h"

namespace orv::admin {
namespace {

// The table view's top edge. Both columns of boxes end at y 230, which is above it.
constexpr int kListTop = 236;

// One box of an employee record: what labels it, what it starts with and where LVClick finds its
// value in a row.
struct BoxDescription {
    EmployeeBox box;
    const char* name;
    const char* caption;
    const char* initial;
    // Member of EmployeeBoxes that readBoxes writes this box's Windows-1251 bytes into.
    std::string EmployeeBoxes::*field;
    // LVClick reads cell subItem + 1 of a row; for example, Famile with subItem 3 reads cell 4.
    std::size_t subItem;
};

// In the order of EmployeeBox.
const BoxDescription kBoxes[] = {
    {EmployeeBox::TabNum, "EditTN", "Инд.номер", "1", &EmployeeBoxes::tabNum, 0},
    {EmployeeBox::Famile, "EditF", "Фамилия", "Иванов", &EmployeeBoxes::famile, 3},
    {EmployeeBox::Name, "EditN", "Имя", "Иван", &EmployeeBoxes::name, 4},
    {EmployeeBox::Patron, "EditP", "Отчество", "Иванович", &EmployeeBoxes::patron, 5},
    {EmployeeBox::Station, "EditST", "Заряд.ст.", "1", &EmployeeBoxes::station, 6},
    {EmployeeBox::Section, "EditU", "Участок", "0", &EmployeeBoxes::section, 7},
    {EmployeeBox::Team, "EditB", "Бригада", "0", &EmployeeBoxes::team, 8},
    {EmployeeBox::WorkPhone, "EditWT", "Раб.телефон", "2-22-33", &EmployeeBoxes::workPhone, 9},
    {EmployeeBox::PersonnelNumber, "EditWN", "Таб.номер", "1", &EmployeeBoxes::personnelNumber, 10},
    {EmployeeBox::SearchNumber, "EditNFIND", "Номер поиска", "1001", &EmployeeBoxes::searchNumber,
     11},
    {EmployeeBox::AlertNumber, "EditNMESS", "Номер оповещения", "2002", &EmployeeBoxes::alertNumber,
     12},
    {EmployeeBox::Comment, "Memo1", "Коментарий", "", &EmployeeBoxes::comment, 13},
};

// Indexes kBoxes by the enum value, so this only works while kBoxes follows EmployeeBox's order.
// boxes_ is indexed the same way.
const BoxDescription& describe(EmployeeBox box) {
    return kBoxes[static_cast<std::size_t>(box)];
}

// The person's boxes stand in the first column, the numbers and the comment in the second.
struct BoxPlace {
    QRect box;
    int labelWidth;
};

// Boxes before WorkPhone stack at x 100 with y = 40 + 28·index; index 6 gives 40 + 168 = 208,
// ending at 230. From WorkPhone the second column restarts at row 0 at x 430. Comment, four rows
// after WorkPhone, gets top 40 + 112 = 152 and a 200×78 box that also ends at 230.
BoxPlace placeOf(EmployeeBox box) {
    constexpr int kFirstRow = 40;
    constexpr int kRowStep = 28;
    constexpr int kSecondColumnFrom = static_cast<int>(EmployeeBox::WorkPhone);
    const int index = static_cast<int>(box);
    if (index < kSecondColumnFrom) {
        return {{100, kFirstRow + kRowStep * index, 120, 22}, 90};
    }
    const int top = kFirstRow + kRowStep * (index - kSecondColumnFrom);
    return {
        {430, top, box == EmployeeBox::Comment ? 200 : 120, box == EmployeeBox::Comment ? 78 : 22},
        130};
}

// The register's rows have no pictures, unlike the report table's.
class EmployeeTableModel : public ReportTableModel {
  public:
    using ReportTableModel::ReportTableModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // Drops only the icon role and passes every other role through unchanged.
        return role == Qt::DecorationRole ? QVariant() : ReportTableModel::data(index, role);
    }
};

QCheckBox* createFilterCheck(QWidget* parent, const char* name, EmployeeBox box) {
    auto* check = new QCheckBox(parent);
    check->setObjectName(name);
    const QRect beside = placeOf(box).box;
    // QRect::right is left + width − 1, so for the TabNum box (left 100, width 120) the check
    // lands at x 219 + 6 = 225.
    check->setGeometry(beside.right() + 6, beside.top(), 22, 22);
    return check;
}

RecordStamp currentStamp() {
    // Date and time from one reading of the clock, so a command at midnight stays consistent.
    const QDateTime now = QDateTime::currentDateTime();
    return {TodayAsSqlDate(now.date()), NowAsTimeText(now.time())};
}

}  // namespace

// The Qt::Window flag makes this a separate top-level window that the owner still deletes. The
// connection must outlive this window, because it is held by reference.
TFormRAB::TFormRAB(QWidget* owner, MysqlConnection& connection)
    : QWidget(owner, Qt::Window), connection_(connection) {
    setObjectName("FormRAB");
    setWindowTitle(QStringLiteral("Сотрудники"));
    createControls();
    resize(1060, 600);
}

TFormRAB::~TFormRAB() {
    // The table goes with this object's members, before QWidget deletes the view showing it.
    LV->setModel(nullptr);
}

void TFormRAB::createControls() {
    // Holds the row number used by replace and delete. LVClick sets it to the clicked row's
    // caption.
    Edit1 = new QLineEdit("0", this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(100, 8, 120, 22);

    for (const BoxDescription& described : kBoxes) {
        auto* label = new QLabel(QString::fromUtf8(described.caption), this);
        label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(described.name));
        const BoxPlace place = placeOf(described.box);
        label->setGeometry(place.box.left() - place.labelWidth - 4, place.box.top(),
                           place.labelWidth, 22);
        QWidget* box = nullptr;
        if (described.box == EmployeeBox::Comment) {
            // Only Comment becomes a multi-line box. boxText and setBoxText tell it apart from the
            // line edits with qobject_cast.
            Memo1 = new QPlainTextEdit(this);
            Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box = Memo1;
        } else {
            box = new QLineEdit(QString::fromUtf8(described.initial), this);
        }
        box->setObjectName(described.name);
        box->setGeometry(place.box);
        boxes_[static_cast<std::size_t>(described.box)] = box;
    }
    // Only these five boxes can act as list filters.
    CheckTN = createFilterCheck(this, "CheckTN", EmployeeBox::TabNum);
    CheckFAM = createFilterCheck(this, "CheckFAM", EmployeeBox::Famile);
    CheckST = createFilterCheck(this, "CheckST", EmployeeBox::Station);
    CheckUC = createFilterCheck(this, "CheckUC", EmployeeBox::Section);
    CheckBR = createFilterCheck(this, "CheckBR", EmployeeBox::Team);

    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Просмотр"), {680, 8, 120, 30});
    BitBtn2 = createButton(this, "BitBtn2", QStringLiteral("Добавить"), {680, 48, 120, 30});
    BitBtn4 = createButton(this, "BitBtn4", QStringLiteral("Заменить"), {680, 88, 120, 30});
    BitBtn3 = createButton(this, "BitBtn3", QStringLiteral("Удалить"), {680, 128, 120, 30});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormRAB::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormRAB::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormRAB::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormRAB::BitBtn3Click);

    EditNN = createFlatBox(this, "EditNN", {820, 14, 80, 22});
    EditERR = createFlatBox(this, "EditERR", {820, 54, 200, 22});
    EditERR->setStyleSheet("color: red");

    // The model learns of changes to table_ only through tableReset in showTable. Every change to
    // table_ must therefore go through showTable.
    model_ = new EmployeeTableModel(table_, this);
    LV = new QTableView(this);
    LV->setObjectName("LV");
    LV->setModel(model_);
    LV->setShowGrid(true);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV->verticalHeader()->setVisible(false);
    LV->verticalHeader()->setDefaultSectionSize(18);
    LV->move(8, kListTop);
    connect(LV, &QTableView::clicked, this, &TFormRAB::LVClick);
}

QuoteEscaper TFormRAB::escaper() const {
    // Captures this, so the escaper is valid only while this window and its connection live.
    return [this](std::string_view value) { return connection_.escape(value); };
}

void TFormRAB::SetEmployeeColumns() {
    DeclareReportColumns(table_, employeeColumns());
}

void TFormRAB::showTable() {
    model_->tableReset();
    FitColumnWidths(*LV, table_);
}

std::optional<EmployeeFilter> TFormRAB::readFilter() {
    EmployeeFilter filter;
    const struct {
        QCheckBox* check;
        bool EmployeeFilter::*checked;
        EmployeeBox box;
        std::string EmployeeFilter::*text;
    } filters[] = {
        {CheckTN, &EmployeeFilter::checkTN, EmployeeBox::TabNum, &EmployeeFilter::tabNum},
        {CheckFAM, &EmployeeFilter::checkFAM, EmployeeBox::Famile, &EmployeeFilter::famile},
        {CheckUC, &EmployeeFilter::checkUC, EmployeeBox::Section, &EmployeeFilter::section},
        {CheckBR, &EmployeeFilter::checkBR, EmployeeBox::Team, &EmployeeFilter::team},
        {CheckST, &EmployeeFilter::checkST, EmployeeBox::Station, &EmployeeFilter::station},
    };
    // Stops at the first checked filter that FilterTextOrTell refuses; the filters after it are
    // left unread.
    for (const auto& [check, checked, box, text] : filters) {
        filter.*checked = check->isChecked();
        // A box whose filter is off is read by nothing that reaches the server.
        if (!check->isChecked()) {
            filter.*text = cp1251::fromQStringReplacing(boxText(box));
            continue;
        }
        std::optional<std::string> typed =
            FilterTextOrTell(this, boxText(box), QString::fromUtf8(describe(box).caption));
        if (!typed) {
            return std::nullopt;
        }
        filter.*text = std::move(*typed);
    }
    return filter;
}

void TFormRAB::LoadEmployeeList(Warning warning) {
    // Refused before anything changes: the list shown so far stays.
    const std::optional<EmployeeFilter> filter = readFilter();
    if (!filter) {
        return;
    }
    if (warning == Warning::Clear) {
        EditERR->clear();
    }
    EditNN->clear();
    table_.rows.clear();
    table_.columns.clear();
    // The columns are cleared and then declared again, so each reload starts from the employee
    // columns alone.
    SetEmployeeColumns();
    const std::string statement = EmployeeListStatement(*filter, escaper());
    // With no open connection the list is shown empty with only its headers, and the count stays
    // blank.
    if (!connection_.isOpen()) {
        showTable();
        return;
    }
    const LoadResult loaded = LoadEmployeeRows(connection_, statement, table_);
    // The table is shown before any error message, so rows appended before a failure stay visible.
    showTable();
    if (loaded.errorNumber != 0) {
        ShowQueryError(loaded.errorNumber, loaded.errorText);
    }
    EditNN->setText(QString::number(loaded.rowsAppended));
    // The warning is only set here. It is removed only by a load with Warning::Clear, so reloads
    // after a change keep it.
    if (CheckST->isChecked() && loaded.rowsAppended > kStationEmployeeLimit) {
        EditERR->setText(QStringLiteral("ОШИБКА Кол. ЗЯ больше 54"));
    }
}

int TFormRAB::CountEmployeesByNumber(const std::string& tabNum) {
    constexpr int kCountWhenUnknown = 5;
    std::optional<StoredResult> result =
        connection_.query(DuplicateCountStatement(tabNum, escaper()));
    // A server error, a missing result and a result without a row all give the fallback count.
    // BitBtn2Click then refuses the addition, because any count other than 0 counts as a
    // duplicate.
    if (connection_.errorNumber() != 0 || !result || !result->next()) {
        ShowQueryError(connection_.errorNumber(), connection_.errorText());
        return kCountWhenUnknown;
    }
    // A NULL cell is read as an empty text.
    return static_cast<int>(leadingWholeNumber(result->cell(0).value_or("")));
}

QString TFormRAB::boxText(EmployeeBox box) const {
    QWidget* widget = boxes_[static_cast<std::size_t>(box)];
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    // toPlainText would turn non-breaking spaces into plain ones; the comment is stored as typed.
    QString text = static_cast<QPlainTextEdit*>(widget)->document()->toRawText();
    // Raw text separates blocks with U+2029, so text typed as "a", newline, "b" reads back as
    // "a\nb".
    text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    return text;
}

void TFormRAB::setBoxText(EmployeeBox box, const QString& text) {
    QWidget* widget = boxes_[static_cast<std::size_t>(box)];
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
    } else {
        // Any widget that is not a line edit is the Comment box.
        static_cast<QPlainTextEdit*>(widget)->setPlainText(text);
    }
}

std::optional<EmployeeBoxes> TFormRAB::readBoxes() {
    EmployeeBoxes boxes;
    for (const BoxDescription& described : kBoxes) {
        // This conversion is strict, unlike the replacing one that readFilter and selectedEmployee
        // use.
        cp1251::Encoded encoded = cp1251::fromQString(boxText(described.box));
        if (!encoded.ok()) {
            showMessage(this, QStringLiteral("Ошибка: поле «%1» содержит символы, которые нельзя "
                                             "сохранить в базе: %2")
                                  .arg(QString::fromUtf8(described.caption), encoded.unencodable));
            // Boxes are checked in kBoxes order, and only the first one that cannot be encoded is
            // named.
            return std::nullopt;
        }
        boxes.*described.field = std::move(encoded.bytes);
    }
    return boxes;
}

std::optional<EmployeeNumbers> TFormRAB::checkRecord(const EmployeeBoxes& boxes,
                                                     EmployeeCommand command) {
    // Required boxes are checked before any number, so an empty box is reported even when another
    // box holds a bad number.
    if (!RequiredBoxesFilled(boxes)) {
        showMessage(this, QStringLiteral("Ошибка:  Не все поля заполнены "));
        return std::nullopt;
    }
    auto numbers = ReadUnquotedNumbers(boxes, command);
    // The variant holds either the first box that is not a whole number or the parsed numbers.
    if (const EmployeeBox* wrong = std::get_if<EmployeeBox>(&numbers)) {
        tellNotAWholeNumber(QString::fromUtf8(describe(*wrong).caption));
        return std::nullopt;
    }
    return std::get<EmployeeNumbers>(numbers);
}

void TFormRAB::tellNotAWholeNumber(const QString& caption) {
    showMessage(this, QStringLiteral("Ошибка: в поле «%1» должно быть целое число").arg(caption));
}

std::optional<int> TFormRAB::selectedEmployee(WithoutNumber withoutNumber) {
    const std::string typed = cp1251::fromQStringReplacing(Edit1->text());
    // Any id from SelectedEmployeeId is used as is. The code below only decides whether a refusal
    // gets a message.
    if (const std::optional<int> id = SelectedEmployeeId(typed)) {
        return id;
    }
    const bool wholeNumber = parseWholeNumber(typed).has_value();
    const bool noNumber = !scanWholeNumber(typed).hasDigits;
    // For example, "12x" has digits but is not a whole number, so it is always told. An empty text
    // is told only with Tell. A text that parseWholeNumber accepts but SelectedEmployeeId refuses
    // gets no message.
    if (!wholeNumber && !(noNumber && withoutNumber == WithoutNumber::Ignore)) {
        // The row's number shows in the list's column "N".
        tellNotAWholeNumber(QStringLiteral("N"));
    }
    return std::nullopt;
}

void TFormRAB::ShowQueryError(unsigned number, const std::string& text) {
    showMessage(this, cp1251::toQString(QueryErrorMessage(number, text)));
}

void TFormRAB::runChange(const std::string& statement) {
    // The list is read again after the change; a filter that it would refuse is told before
    // anything changes.
    if (!readFilter()) {
        return;
    }
    // On failure the statement is not retried and the list is not reloaded.
    if (!connection_.execute(statement)) {
        ShowQueryError(connection_.errorNumber(), connection_.errorText());
        return;
    }
    LoadEmployeeList(Warning::Keep);
}

void TFormRAB::BitBtn1Click() {
    LoadEmployeeList(Warning::Clear);
}

void TFormRAB::BitBtn2Click() {
    // A closed connection makes the addition return silently, before any box is checked.
    if (!connection_.isOpen()) {
        return;
    }
    const std::optional<EmployeeBoxes> boxes = readBoxes();
    if (!boxes) {
        return;
    }
    // The duplicate count uses the encoded TabNum text before checkRecord has confirmed that the
    // required boxes are filled.
    if (CountEmployeesByNumber(boxes->tabNum) != 0) {
        showMessage(this, QStringLiteral("Ошибка: инд.номер дублируется "));
        return;
    }
    // The list then shows the new employee's station and counts it again.
    CheckST->setChecked(true);
    const std::optional<EmployeeNumbers> numbers = checkRecord(*boxes, EmployeeCommand::Add);
    if (!numbers) {
        return;
    }
    runChange(InsertEmployeeStatement(*boxes, *numbers, currentStamp(), escaper()));
}

void TFormRAB::BitBtn4Click() {
    const std::optional<EmployeeBoxes> boxes = readBoxes();
    if (!boxes) {
        return;
    }
    const std::optional<EmployeeNumbers> numbers = checkRecord(*boxes, EmployeeCommand::Replace);
    if (!numbers) {
        return;
    }
    // The boxes are checked before the row number and the connection, so their messages appear
    // even when nothing could be sent.
    const std::optional<int> id = selectedEmployee(WithoutNumber::Tell);
    if (!id || !connection_.isOpen()) {
        return;
    }
    runChange(ReplaceEmployeeStatement(*boxes, *numbers, currentStamp(), *id, escaper()));
}

void TFormRAB::BitBtn3Click() {
    const std::optional<int> id = selectedEmployee(WithoutNumber::Ignore);
    if (!id || !connection_.isOpen()) {
        return;
    }
    // A deletion reads no boxes and needs only the row number.
    runChange(DeleteEmployeeStatement(*id));
}

void TFormRAB::LVClick() {
    const QModelIndexList selected = LV->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    // With single selection, the first selected row is the clicked one.
    const ReportRow& row = table_.rows.at(static_cast<std::size_t>(selected.front().row()));
    Edit1->setText(cp1251::toQString(row.caption));
    for (const BoxDescription& described : kBoxes) {
        // The cells are offset by one, as kBoxes describes at subItem.
        setBoxText(described.box, cp1251::toQString(ReportTable::cellText(
                                      row, static_cast<int>(described.subItem) + 1)));
    }
}

void TFormRAB::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormRAB::FormResize() {
    // The list stays 30 px narrower than the window and 260 px shorter, which covers kListTop.
    // std::max keeps the size from going negative in a small window.
    LV->resize(std::max(0, width() - 30), std::max(0, height() - 260));
}

}  // namespace orv::admin
