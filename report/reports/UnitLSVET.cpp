/*
 * Builds the removed lamps filter window. Pickers and time boxes set when lamps were removed and
 * until when they were put back. One button builds the report, one sets the fields to today, and a
 * group searches employees by individual or personnel number. Building hands the filter and lamps_
 * to the removed lamps report through the shared frame. It writes the report's time texts back
 * into the boxes. The search acts only on a table holding that report: it relabels the employee
 * columns and fills them through the frame.
 */
#include "UnitLSVET.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "report_builds.h"
#include "report_controls.h"

namespace orv::report {
namespace {

// All three pickers start on this fixed day until Today is pressed.
const QDate kStoredDate(2013, 9, 6);

}  // namespace

TFormLSVET::TFormLSVET(ReportFrame& frame, ReportClock clock)
    : ReportWindow(frame.frameWidget(), "FormLSVET", QStringLiteral(" Снятые светильники"),
                   QSize(360, 230)),
      frame_(frame),
      clock_(std::move(clock)) {
    createControls();
}

void TFormLSVET::createControls() {
    Label1 = createLabel(this, "Label1", QStringLiteral("Снято"), {8, 8, 160, 18});
    // These labels are kept in no member; the window owns them as their parent.
    createLabel(this, "LabelFrom", QStringLiteral("от"), {8, 30, 20, 18});
    DateTimePicker1 = createDatePicker(this, "DateTimePicker1", kStoredDate, {30, 28, 110, 24});
    MaskEdit1 = createTimeBox(this, "MaskEdit1", "00:00", {146, 28, 50, 24});
    createLabel(this, "LabelTo", QStringLiteral("до"), {8, 60, 20, 18});
    DateTimePicker2 = createDatePicker(this, "DateTimePicker2", kStoredDate, {30, 58, 110, 24});
    MaskEdit2 = createTimeBox(this, "MaskEdit2", "23:59", {146, 58, 50, 24});

    Label2 = createLabel(this, "Label2", QStringLiteral("Установлено"), {8, 92, 160, 18});
    createLabel(this, "LabelUntil", QStringLiteral("до"), {8, 114, 20, 18});
    DateTimePicker3 = createDatePicker(this, "DateTimePicker3", kStoredDate, {30, 112, 110, 24});
    MaskEdit3 = createTimeBox(this, "MaskEdit3", "23:59", {146, 112, 50, 24});

    BitBtn1 = createButton(this, "BitBtn1", QStringLiteral("Построить"), {8, 150, 188, 32});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormLSVET::BitBtn1Click);
    BitBtn3 = createButton(this, "BitBtn3", QStringLiteral("Сегодня"), {8, 190, 188, 28});
    connect(BitBtn3, &QPushButton::clicked, this, &TFormLSVET::BitBtn3Click);

    GroupBox1 = new QGroupBox(QStringLiteral("Поиск сотрудников"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(206, 8, 146, 140);
    auto* searchLayout = new QVBoxLayout(GroupBox1);
    RadioButton1 = new QRadioButton(QStringLiteral("Инд. номер"), GroupBox1);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Таб. номер"), GroupBox1);
    RadioButton2->setObjectName("RadioButton2");
    // An empty geometry, since the group's layout places the button.
    BitBtn4 = createButton(GroupBox1, "BitBtn4", QStringLiteral("Поиск"), {});
    connect(BitBtn4, &QPushButton::clicked, this, &TFormLSVET::BitBtn4Click);
    searchLayout->addWidget(RadioButton1);
    searchLayout->addWidget(RadioButton2);
    searchLayout->addWidget(BitBtn4);
}

RemovedLampsFilter TFormLSVET::readFilter() const {
    RemovedLampsFilter filter;
    filter.removedFrom = DateTimePicker1->date();
    // Times go on as typed text, converted to UTF-8 by toStdString.
    filter.fromTime = MaskEdit1->text().toStdString();
    filter.removedTo = DateTimePicker2->date();
    filter.toTime = MaskEdit2->text().toStdString();
    filter.putBackUntil = DateTimePicker3->date();
    filter.untilTime = MaskEdit3->text().toStdString();
    return filter;
}

void TFormLSVET::BitBtn1Click() {
    const RemovedLampsStatement built = RunRemovedLampsReport(frame_, readFilter(), lamps_);
    // The boxes then show the time texts the built statement used, not the ones typed.
    MaskEdit1->setText(QString::fromStdString(built.fromTimeText));
    MaskEdit2->setText(QString::fromStdString(built.toTimeText));
    MaskEdit3->setText(QString::fromStdString(built.untilTimeText));
}

void TFormLSVET::BitBtn3Click() {
    const QDate today = clock_().date();
    // Pickers and times go back to the whole current day, the same time texts the window starts
    // with.
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2, DateTimePicker3}) {
        picker->setDate(today);
    }
    MaskEdit1->setText("00:00");
    MaskEdit2->setText("23:59");
    MaskEdit3->setText("23:59");
}

void TFormLSVET::SetEmployeeCaptions() {
    const std::vector<std::string>& captions = employeeColumnCaptions();
    // Caption i goes to column kFirstEmployeeColumn + i; the third caption lands in
    // kFirstEmployeeColumn + 2.
    for (std::size_t i = 0; i < captions.size(); ++i) {
        frame_.SetReportColumnCaption(kFirstEmployeeColumn + static_cast<int>(i), captions[i]);
    }
}

void TFormLSVET::BitBtn4Click() {
    // The search writes into the columns this report's rows have; any other table is left alone.
    if (!HoldsRemovedLampsReport(frame_.reportName(), frame_.reportTable())) {
        return;
    }
    // The captions are set before the fill, so the headers match the columns it writes.
    SetEmployeeCaptions();
    // RadioButton1 starts checked, so the search is by individual number unless RadioButton2 is
    // chosen.
    const EmployeeSearch search = RadioButton1->isChecked() ? EmployeeSearch::ByIndividualNumber
                                                            : EmployeeSearch::ByPersonnelNumber;
    // The statement is built once and used with the chosen search for each FillEmployees call.
    const std::string statement = employeeSearchStatement();
    frame_.RunCellFiller([&](MysqlConnection* db, ReportTable& table) {
        return FillEmployees(db, statement, search, table);
    });
}

}  // namespace orv::report
