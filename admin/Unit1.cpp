/*
 * The main administration window opens the shared AdminConnection from its connection fields and
 * hides those fields three seconds after a success. It also opens the employee register and the
 * database creation dialog. The register is built over AdminConnection and the dialog over the
 * error window, so the initializer list must create both before the constructor body makes the
 * child windows. The employee button starts disabled and only a successful connect enables it; a
 * later failure leaves it enabled.
 */
#include "Unit1.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "Unit2.h"
#include "Unit3.h"
#include "connect_base.h"
#include "messages.h"
#include "named_timer.h"
#include "remembered_settings.h"
#include "schema.h"

namespace orv::admin {
namespace {

constexpr int kPanelHideDelayMs = 3000;

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), FormERR(std::make_unique<TFormERR>(TFormERR::LineView::List)) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Зарядная станция (7.10.13)"));
    createControls();
    createMenu();
    // FormRAB is parented to this window, so Qt deletes it with this window. It keeps a reference
    // to AdminConnection, which lives exactly as long as this window.
    FormRAB = new TFormRAB(this, AdminConnection);
    // TFormNBS keeps a reference to the error window; *FormERR already exists here because the
    // initializer list built it.
    FormNBS = new TFormNBS(this, *FormERR);
    resize(420, 230);
    KeepWindowPlace(*this);
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 8, 270, 170);
    auto* panelLayout = new QGridLayout(Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setFrame(false);
    Edit1->setReadOnly(true);
    panelLayout->addWidget(Edit1, 0, 1);
    connection_ = addConnectionFields(Panel1, panelLayout, 1, PasswordEcho::Masked);
    BitBtn3 = new QPushButton(QStringLiteral("Подключить"), Panel1);
    BitBtn3->setObjectName("BitBtn3");
    panelLayout->addWidget(BitBtn3, 4, 1);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    // Pressing Enter in the password box connects just as the button does.
    connect(connection_.EditP, &QLineEdit::returnPressed, this, &TForm1::BitBtn3Click);
    RestoreConnectionFields(connection_);

    BitBtn2 = new QPushButton(QStringLiteral("Сотрудники"), central);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(290, 20, 110, 32);
    BitBtn2->setEnabled(false);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);

    // Fires 3000 ms after each start in BitBtn3Click. Timer1Timer stops it, so the panel hides
    // once per successful connect rather than repeatedly.
    Timer1 = createNamedTimer(this, "Timer1", kPanelHideDelayMs, &TForm1::Timer1Timer);
}

void TForm1::createMenu() {
    menuBar()->setObjectName("MainMenu1");
    menuBar()->addMenu(QStringLiteral("Файл"));
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Инструменты"));
    QAction* create = tools->addAction(QStringLiteral("Создать базу"));
    create->setObjectName("N1");
    connect(create, &QAction::triggered, this, &TForm1::N1Click);
}

void TForm1::BitBtn3Click() {
    // Connecting again replaces the connection; the one it replaces is closed first.
    if (const auto failure =
            ConnectWithFields(connection_, schema::kDatabaseName, AdminConnection)) {
        // Right after a successful attempt the panel must stay, so that the user can try again.
        Timer1->stop();
        // A failure after an earlier success brings the hidden panel back, and the stop above
        // cancels any hide still pending.
        Panel1->setVisible(true);
        Edit1->setText(QStringLiteral("Ошибка"));
        showMessage(this, "Can not connect.\n" + failure->reason);
        return;
    }
    // Only a set of fields that actually connected is remembered for RestoreConnectionFields.
    RememberConnectionFields(connection_);
    Timer1->start();
    Edit1->setText(QStringLiteral("Подключено"));
    BitBtn2->setEnabled(true);
}

void TForm1::Timer1Timer() {
    Panel1->setVisible(false);
    Timer1->stop();
}

void TForm1::BitBtn2Click() {
    // The register opens 10 px below and right of this window. Calling show and then raise also
    // brings an already open register to the front. Keep leaves any earlier over-limit warning in
    // place.
    FormRAB->move(x() + 10, y() + 10);
    FormRAB->show();
    FormRAB->raise();
    FormRAB->LoadEmployeeList(TFormRAB::Warning::Keep);
}

void TForm1::N1Click() {
    FormNBS->move(x() + 150, y() + 100);
    // Modal to this window without waiting here; the error window stays usable meanwhile.
    FormNBS->open();
}

}  // namespace orv::admin
