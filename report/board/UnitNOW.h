#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <set>
#include <string>

#include "board_rows.h"
#include "board_source.h"
#include "report_clock.h"
#include "report_sort.h"
#include "report_table.h"
#include "report_frame.h"
#include "report_window.h"
#include "table_print_commands.h"

class QCheckBox;
class QLabel;
class QMenuBar;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace orv::report {

class BoardTableModel;

// The live board of the lamps out of the station now, who holds them and who is overdue. It
// has a table of its own, so that the other reports can be built while it stays open.
class TFormNOW : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormNOW(ReportFrame& frame, ReportClock clock = systemNow);
    ~TFormNOW() override;

    // The frame's connection was made anew, perhaps to another server: the next refresh reads
    // the board whole.
    void ReportConnectionChanged();

    void BitBtn1Click();
    void BitBtn2Click();
    void TimerNOWTimer();
    void LViewNOWColumnClick(int column);
    void Print1Click();
    void Pdf1Click();
    void setClock(ReportClock clock) { clock_ = std::move(clock); }

    const ReportTable& boardTable() const { return table_; }
    const BoardSource& source() const { return source_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createControls();
    void createMenu();
    TablePrintout printout() const;
    void createTable();
    void readSettings();
    void rememberSettings() const;
    void applyTimerSettings();
    BoardSettings readBoardSettings() const;
    void showBoard(BoardMoment now);
    void showCounts(const std::vector<BoardLine>& lines);
    void showUpdated(bool succeeded);
    std::set<std::string> selectedLamps() const;
    void selectLamps(const std::set<std::string>& lamps);

    ReportFrame& frame_;
    ReportClock clock_;
    BoardSource source_;
    bool reloadNeeded_ = true;
    std::optional<QDateTime> lostSince_;
    ReportTable table_;
    SortState sort_;
    bool sortedByUser_ = false;
    std::set<std::string> overdueLamps_;
    QStringList listedSections_;
    BoardTableModel* model_ = nullptr;
    bool columnsFitted_ = false;  // to the first rows shown; later refreshes keep the user's
    int menuHeight_ = 0;

    QLabel* LabelNOW = nullptr;
    QLineEdit* EditNOW = nullptr;
    QLabel* LabelLATE = nullptr;
    QLineEdit* EditLATE = nullptr;
    QLabel* LabelSHIFT = nullptr;
    QLineEdit* MaskSHIFT = nullptr;
    QLabel* LabelBACK = nullptr;
    QSpinBox* SpinBACK = nullptr;
    QCheckBox* CheckAUTO = nullptr;
    QSpinBox* SpinREFRESH = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLineEdit* EditUPD = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QListWidget* ListUCH = nullptr;
    QLabel* LabelMARK = nullptr;
    QTableView* LViewNOW = nullptr;
    QTimer* TimerNOW = nullptr;
    QMenuBar* menuBar_ = nullptr;
};

}  // namespace orv::report
