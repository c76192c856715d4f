/*
 * Runs the upgrade window. The constructor builds the connection boxes, a status box, the Patch
 * button and a label. It also wires an IndexBuilder whose signals drive the label, the error
 * window and the button. A press connects, remembers the host and user, and sends the column steps
 * and then the statcell step through runStep. It then closes that connection and starts the index
 * build. The destructor and a close both stop the builder.
 */
#include "Unit3.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "UnitERR.h"
#include "connect_base.h"
#include "index_builder.h"
#include "remembered_settings.h"
#include "upgrade_steps.h"

namespace orv::patch {
namespace {

// What the boxes take: longer texts could never be a host, a user or a password anyway.
constexpr int kFieldLimit = 255;

}  // namespace

TFormNBS::TFormNBS(QWidget* parent)
    : QWidget(parent), FormERR(std::make_unique<TFormERR>(TFormERR::LineView::Memo)) {
    setObjectName("FormNBS");
    setWindowTitle(QStringLiteral("Изменение базы"));
    createControls();
    builder_ = new IndexBuilder(this);
    connect(builder_, &IndexBuilder::indexStarted, this, &TFormNBS::showIndexStarted);
    connect(builder_, &IndexBuilder::indexFailed, this,
            [this](int number, const std::string& text, const std::string& tag) {
                FormERR->ReportError(number, text, tag);
            });
    connect(builder_, &IndexBuilder::finished, this, &TFormNBS::indexBuildFinished);
    resize(300, 210);
    KeepWindowPlace(*this);
}

TFormNBS::~TFormNBS() {
    // Stopping here also ends a build that is still running when the form is destroyed without a
    // close event.
    builder_->stop();
}

void TFormNBS::createControls() {
    auto* layout = new QGridLayout(this);
    connection_ = addConnectionFields(this, layout, 0, PasswordEcho::Plain);
    for (QLineEdit* box : {connection_.EditHOST, connection_.EditU, connection_.EditP}) {
        box->setMaxLength(kFieldLimit);
    }
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFrame(false);
    Edit1->setReadOnly(true);
    layout->addWidget(Edit1, 3, 0);
    BitBtn1 = new QPushButton("Patch", this);
    BitBtn1->setObjectName("BitBtn1");
    layout->addWidget(BitBtn1, 3, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormNBS::BitBtn1Click);
    Label4 = new QLabel(this);
    Label4->setObjectName("Label4");
    layout->addWidget(Label4, 4, 0, 1, 2);
    RestoreConnectionFields(connection_);
}

bool TFormNBS::runStep(MysqlConnection& connection, const std::string& statement,
                       std::string_view tag) {
    if (connection.execute(statement)) {
        return true;
    }
    FormERR->ReportError(static_cast<int>(connection.errorNumber()), connection.errorText(), tag);
    return false;
}

void TFormNBS::BitBtn1Click() {
    Edit1->clear();
    MysqlConnection connection;
    if (!ConnectBase(this, connection_, *FormERR, connection)) {
        return;
    }
    RememberConnectionFields(connection_);
    const auto& fragments = columnStepFragments();
    bool workerComplete = true;
    // Each worker step runs even after an earlier one failed, because runStep comes first in the
    // &&. Once workerComplete is false, it stays false.
    for (std::size_t step = 0; step < kWorkerStepCount; ++step) {
        workerComplete =
            runStep(connection, alterTableStatement(fragments[step]), kWorkerStepTag) &&
            workerComplete;
    }
    // Only the worker steps decide the status: the register needs their columns.
    if (workerComplete) {
        Edit1->setText("OK");
    }
    // The remaining fragments are sent with the same tag; their failures reach the error window
    // but never change the status.
    for (std::size_t step = kWorkerStepCount; step < fragments.size(); ++step) {
        runStep(connection, alterTableStatement(fragments[step]), kWorkerStepTag);
    }
    runStep(connection, statcellStatement(), kStatcellStepTag);
    connection.close();
    // The statements' connection is closed first; the build gets the credentials anew from the
    // boxes.
    startIndexBuild();
}

void TFormNBS::startIndexBuild() {
    const auto credentials = readCredentials(connection_);
    // The boxes connected a moment ago, so they hold only what can be sent.
    if (const Credentials* typed = std::get_if<Credentials>(&credentials)) {
        // The button stays disabled until indexBuildFinished, so a second press cannot start a
        // build over a running one.
        BitBtn1->setEnabled(false);
        builder_->start(*typed);
    }
}

void TFormNBS::showIndexStarted(const QString& name) {
    Label4->setText(QStringLiteral("Создаётся индекс %1…").arg(name));
}

void TFormNBS::indexBuildFinished() {
    Label4->clear();
    BitBtn1->setEnabled(true);
}

void TFormNBS::closeEvent(QCloseEvent* event) {
    builder_->stop();
    QWidget::closeEvent(event);
}

}  // namespace orv::patch
