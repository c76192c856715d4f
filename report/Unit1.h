#pragma once

#include <QMainWindow>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "connection_fields.h"
#include "mysql_connection.h"
#include "report_sort.h"
#include "report_table.h"
#include "row_loader.h"
#include "table_printout.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace orv {
class ReportTableModel;
}

namespace orv::report {

class TextViewer;
class TFormRAP;
class TFormLIST;
class TFormBAT;
class TFormCACC;
class TFormKKB;
class TFormLSVET;
class TFormWORK;
class TFormNOW;
class TFormRES;

// The main window of the report program: the connection, the menu that opens the report
// windows, and the report frame that every report fills (table, text, name, row count).
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The report frame.
    void SetReportName(const std::string& name);
    void ClearReportTable();
    void StartReportText();
    void AddReportTextLine(const std::string& line);
    void AddReportColumn(int width = kDefaultColumnWidth);
    void SetReportColumnCaption(int column, const std::string& caption);
    void ShowQueryError(unsigned number, const std::string& text);
    // Column 0 "N" with the default width, then the report's own columns.
    void DeclareReportColumns(std::span<const ReportColumn> columns);

    // Runs a report's row loader on the report connection and shows the rows, or the query
    // error. Reports that count their rows put the number into the row count.
    enum class RowCounting { Counts, LeavesCount };
    using Loader = std::function<LoadResult(MysqlConnection* connection, ReportTable& table)>;
    LoadResult RunRowLoader(const Loader& load, RowCounting counting);
    // Runs a statement whose rows change cells of the rows already shown, then shows the new
    // cells, or the query error. The rows stay where they are.
    LoadResult RunCellFiller(const Loader& fill);

    // The notes as the text report writes them.
    std::vector<std::string> reportTextLines() const;

    const std::string& reportName() const { return reportName_; }
    int reportRowCount() const { return reportRowCount_; }
    const ReportTable& reportTable() const { return table_; }
    const SortState& sortState() const { return sort_; }
    // The row of the report table that holds the table's cursor; -1 when none does.
    int currentReportRow() const;
    bool reportConnected() const { return reportConnected_; }
    MysqlConnection& reportDb() { return reportDb_; }

    // RequireConnection: false (after telling the user) while no connection was ever made.
    bool RequireConnection();

    // Handlers, named after their controls.
    void BitBtn3Click();
    void Timer1Timer();
    void Timer2Timer();
    void LViewColumnClick(int column);
    void N4Click();
    void ViewTextReport();
    void Excell1Click();
    void Print1Click();
    void Pdf1Click();
    void N3Click();
    void N1Click();
    void BatClick();
    void RabotaClick();
    void WORKERClick();
    void NOWClick();
    void RESClick();

  signals:
    // "Подключить" replaced the report connection, perhaps by one to another server.
    void reportConnectionChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createControls();
    void createMenu();
    void createReportWindows();
    void FormResize();
    void OpenReportWindow(QWidget* window, int dx, int dy);
    void ShowConnectFailure(const QString& message);
    void ShowReportWindow(QWidget* window, int dx, int dy);
    void warnIfTableNamesAreCaseSensitive();
    void showTable();
    // The table as shown, below the lines the report wrote into the notes.
    TablePrintout printout() const;

    MysqlConnection reportDb_;
    bool reportConnected_ = false;
    std::string reportName_;
    int reportRowCount_ = 0;
    int reportTextLineCount_ = 0;  // the creation line and the title lines
    ReportTable table_;
    SortState sort_;
    TextViewer* viewer_ = nullptr;
    ReportTableModel* model_ = nullptr;

    QWidget* Panel1 = nullptr;
    ConnectionFields connection_;
    QPushButton* BitBtn3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QTableView* LView = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CheckREM = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* EditSTR = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    TFormRAP* FormRAP = nullptr;
    TFormLIST* FormLIST = nullptr;
    TFormBAT* FormBAT = nullptr;
    TFormCACC* FormCACC = nullptr;
    TFormKKB* FormKKB = nullptr;
    TFormLSVET* FormLSVET = nullptr;
    TFormWORK* FormWORK = nullptr;
    TFormNOW* FormNOW = nullptr;
    TFormRES* FormRES = nullptr;
};

}  // namespace orv::report
