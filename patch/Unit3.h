#pragma once

#include <QWidget>

#include <memory>
#include <string_view>

#include "connection_fields.h"
#include "mysql_connection.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {
class TFormERR;
}

namespace orv::patch {

class IndexBuilder;

// The one window of the upgrade program: one press brings an earlier database up to date.
class TFormNBS : public QWidget {
    Q_OBJECT
  public:
    explicit TFormNBS(QWidget* parent = nullptr);
    ~TFormNBS() override;

    void BitBtn1Click();

    TFormERR& errorWindow() { return *FormERR; }

  protected:
    // Closing during an index build ends it; the server drops the half-made index.
    void closeEvent(QCloseEvent* event) override;

  private:
    void createControls();
    // After the seven steps: the missing indexes, built while the window goes on answering.
    void startIndexBuild();
    void showIndexStarted(const QString& name);
    void indexBuildFinished();
    // Sends one statement; on an error the error window gets it with the tag. True on success.
    bool runStep(MysqlConnection& connection, const std::string& statement, std::string_view tag);

    ConnectionFields connection_;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Label4 = nullptr;
    std::unique_ptr<TFormERR> FormERR;
    IndexBuilder* builder_ = nullptr;
};

}  // namespace orv::patch
