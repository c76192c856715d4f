#pragma once

#include <QDialog>

#include "connection_fields.h"
#include "schema.h"

class QLineEdit;
class QPushButton;

namespace orv {
class TFormERR;
}

namespace orv::admin {

// "Создать базу": creates orvbase, its eleven tables and their indexes with connections of its
// own, reporting every server error in the error window and never stopping at one.
class TFormNBS : public QDialog {
    Q_OBJECT
  public:
    TFormNBS(QWidget* owner, TFormERR& errors);

    void BitBtn8Click();
    void CreateTableStep(const schema::TableStep& step);

  private:
    void createControls();
    void CreateDatabaseStep();
    // The secondary indexes the reports need, each created only when missing.
    void CreateIndexSteps();

    TFormERR& errors_;
    ConnectionFields connection_;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn8 = nullptr;
};

}  // namespace orv::admin
