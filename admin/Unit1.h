#pragma once

#include <QMainWindow>

#include <memory>

#include "UnitERR.h"
#include "connection_fields.h"
#include "mysql_connection.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace orv::admin {

class TFormRAB;
class TFormNBS;

// The main window of the administration program: the connection that the employee register
// works on, the button that opens the register and the menu entry that creates the database.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    MysqlConnection& adminConnection() { return AdminConnection; }
    TFormERR& errorWindow() { return *FormERR; }

    void BitBtn3Click();
    void BitBtn2Click();
    void N1Click();
    void Timer1Timer();

  private:
    void createControls();
    void createMenu();

    MysqlConnection AdminConnection;
    // Not owned by this window, so that the modal creation window does not block it.
    std::unique_ptr<TFormERR> FormERR;

    QWidget* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    ConnectionFields connection_;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QTimer* Timer1 = nullptr;

    TFormRAB* FormRAB = nullptr;
    TFormNBS* FormNBS = nullptr;
};

}  // namespace orv::admin
