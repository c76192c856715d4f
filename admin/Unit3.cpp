#include "Unit3.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "UnitERR.h"
#include "connect_base.h"
#include "cp1251_codec.h"
#include "messages.h"
#include "mysql_connection.h"
#include "schema_indexes.h"

namespace orv::admin {
namespace {

constexpr std::string_view kCreateDatabaseTag = " CREATE BASE";

}  // namespace

TFormNBS::TFormNBS(QWidget* owner, TFormERR& errors) : QDialog(owner), errors_(errors) {
    setObjectName("FormNBS");
    setWindowTitle(QStringLiteral(" Создание базы"));
    createControls();
    resize(320, 170);
}

void TFormNBS::createControls() {
    auto* layout = new QGridLayout(this);
    connection_ = addConnectionFields(this, layout, 0, PasswordEcho::Plain);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFrame(false);
    Edit1->setReadOnly(true);
    layout->addWidget(Edit1, 3, 0);
    BitBtn8 = new QPushButton(QStringLiteral("Создать базу"), this);
    BitBtn8->setObjectName("BitBtn8");
    BitBtn8->setAutoDefault(false);
    layout->addWidget(BitBtn8, 3, 1);
    connect(BitBtn8, &QPushButton::clicked, this, &TFormNBS::BitBtn8Click);
}

void TFormNBS::BitBtn8Click() {
    CreateDatabaseStep();
    // The tables are created whatever the database step said: in an existing orvbase the
    // missing ones still appear.
    for (const schema::TableStep& step : schema::tableSteps()) {
        CreateTableStep(step);
    }
    CreateIndexSteps();
}

void TFormNBS::CreateDatabaseStep() {
    MysqlConnection server;
    // The status reads "Ошибка" already while the message about it is shown.
    if (const auto failure = ConnectWithFields(connection_, {}, server)) {
        Edit1->setText(QStringLiteral("Ошибка"));
        showMessage(this, ConnectFailureMessage(*failure));
        return;
    }
    if (!server.execute(schema::kCreateDatabaseStatement)) {
        Edit1->setText(QStringLiteral("Ошибка"));
        errors_.ReportError(static_cast<int>(server.errorNumber()), server.errorText(),
                            kCreateDatabaseTag);
        return;
    }
    Edit1->setText("OK");
}

void TFormNBS::CreateTableStep(const schema::TableStep& step) {
    MysqlConnection table;
    // A connection that opened with an error number still gets its statement.
    ConnectBase(this, connection_, errors_, table);
    if (!table.isOpen()) {
        return;
    }
    if (!table.execute(schema::createTableStatement(step))) {
        errors_.ReportError(static_cast<int>(table.errorNumber()), table.errorText(),
                            step.errorTag);
    }
}

void TFormNBS::CreateIndexSteps() {
    MysqlConnection base;
    // Each table step has told the user already when no connection can be made: the index steps
    // only add their pair of lines.
    if (const auto failure = ConnectWithFields(connection_, schema::kDatabaseName, base)) {
        const std::string reason = failure->kind == ConnectFailure::Kind::UnsendableText
                                       ? cp1251::fromQStringReplacing(failure->reason)
                                       : base.errorText();
        errors_.ReportError(static_cast<int>(base.errorNumber()), reason,
                            schema::kIndexConnectionTag);
        return;
    }
    schema::IndexRun run;
    run.failed = [this](unsigned number, const std::string& text, std::string_view tag) {
        errors_.ReportError(static_cast<int>(number), text, tag);
    };
    schema::createMissingIndexes(base, run);
}

}  // namespace orv::admin
