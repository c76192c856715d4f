#pragma once

#include <QMainWindow>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "connection_fields.h"
#include "mysql_connection.h"
#include "report_clock.h"
#include "report_frame.h"
#include "report_sort.h"
#include "report_table.h"
#include "row_loader.h"
#include "table_print_commands.h"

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
class TForm1 : public QMainWindow, public ReportFrame {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The report frame.
    QWidget* frameWidget() override { return this; }
    void SetReportName(const std::string& name) override;
    void ClearReportTable() override;
    void StartReportText() override;
    void AddReportTextLine(const std::string& line) override;
    void AddReportColumn(int width = kDefaultColumnWidth);
    void SetReportColumnCaption(int column, const std::string& caption) override;
    void ShowQueryError(unsigned number, const std::string& text);
    void DeclareReportColumns(std::span<const ReportColumn> columns) override;
    LoadResult RunRowLoader(const Loader& load, RowCounting counting) override;
    LoadResult RunCellFiller(const Loader& fill) override;

    // The notes as the text report writes them.
    std::vector<std::string> reportTextLines() const;

    const std::string& reportName() const override { return reportName_; }
    int reportRowCount() const { return reportRowCount_; }
    const ReportTable& reportTable() const override { return table_; }
    const SortState& sortState() const { return sort_; }
    int currentReportRow() const override;
    bool reportConnected() const { return reportConnected_; }
    MysqlConnection& reportDb() override { return reportDb_; }
    std::optional<Credentials> reportCredentials() const override { return reportCredentials_; }

    // What the report takes as "now": the creation line and the spreadsheet's creation time.
    void setClock(ReportClock clock) { clock_ = std::move(clock); }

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
    void Xlsx1Click();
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

    ReportClock clock_ = systemNow;
    MysqlConnection reportDb_;
    std::optional<Credentials> reportCredentials_;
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
