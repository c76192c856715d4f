#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string>

#include "employee_statements.h"
#include "mysql_connection.h"
#include "report_table.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orv {
class ReportTableModel;
}

namespace orv::admin {

// The employee register: lists the rows of `worker` by filters and adds, replaces and deletes
// them over the main window's connection. Its errors go to message boxes.
class TFormRAB : public QWidget {
    Q_OBJECT
  public:
    TFormRAB(QWidget* owner, MysqlConnection& connection);
    ~TFormRAB() override;

    // "Просмотр" clears the over-54 warning first; the reloads after a change keep it.
    enum class Warning { Clear, Keep };
    void LoadEmployeeList(Warning warning);
    void SetEmployeeColumns();
    // The number of rows with this individual number; 5 (refusing an addition) when the
    // question fails.
    int CountEmployeesByNumber(const std::string& tabNum);

    const ReportTable& employeeTable() const { return table_; }

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn3Click();
    void LVClick();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createControls();
    void FormResize();
    void showTable();
    // Nothing, after telling the user, when a filter that is on holds a character that
    // Windows-1251 lacks.
    std::optional<EmployeeFilter> readFilter();
    // The boxes in Windows-1251, or nothing after telling the user which box holds a character
    // the database cannot store.
    std::optional<EmployeeBoxes> readBoxes();
    // The unquoted numbers of a complete record, or nothing after telling the user that a box
    // is empty or does not hold a whole number.
    std::optional<EmployeeNumbers> checkRecord(const EmployeeBoxes& boxes, EmployeeCommand command);
    void tellNotAWholeNumber(const QString& caption);
    // The row number in Edit1 for a replacement or a deletion, or nothing. A text that is more
    // than a whole number is refused with a message, as it would otherwise change the
    // statement; a text without a number is refused silently by a deletion.
    enum class WithoutNumber { Ignore, Tell };
    std::optional<int> selectedEmployee(WithoutNumber withoutNumber);
    QString boxText(EmployeeBox box) const;
    void setBoxText(EmployeeBox box, const QString& text);
    // Sends an INSERT, UPDATE or DELETE; reloads the list after a success.
    void runChange(const std::string& statement);
    void ShowQueryError(unsigned number, const std::string& text);
    QuoteEscaper escaper() const;

    MysqlConnection& connection_;
    ReportTable table_;
    ReportTableModel* model_ = nullptr;

    QLineEdit* Edit1 = nullptr;
    std::array<QWidget*, 12> boxes_{};  // by EmployeeBox: the edit boxes and Memo1
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CheckTN = nullptr;
    QCheckBox* CheckFAM = nullptr;
    QCheckBox* CheckUC = nullptr;
    QCheckBox* CheckBR = nullptr;
    QCheckBox* CheckST = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QTableView* LV = nullptr;
    QLineEdit* EditNN = nullptr;
    QLineEdit* EditERR = nullptr;
};

}  // namespace orv::admin
