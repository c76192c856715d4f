#pragma once

#include <QWidget>

#include <memory>
#include <string_view>

#include "connection_fields.h"
#include "mysql_connection.h"

class QLineEdit;
class QPushButton;

namespace orv {
class TFormERR;
}

namespace orv::patch {

// The one window of the upgrade program: one press brings an earlier database up to date.
class TFormNBS : public QWidget {
    Q_OBJECT
public:
    explicit TFormNBS(QWidget* parent = nullptr);
    ~TFormNBS() override;

    void BitBtn1Click();

    TFormERR& errorWindow() { return *FormERR; }

private:
    void createControls();
    // Sends one statement; on an error the error window gets it with the tag. True on success.
    bool runStep(MysqlConnection& connection, const std::string& statement, std::string_view tag);

    ConnectionFields connection_;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    std::unique_ptr<TFormERR> FormERR;
};

}  // namespace orv::patch
