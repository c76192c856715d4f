#pragma once

#include <QStringList>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "board_feed.h"
#include "board_rows.h"
#include "report_clock.h"
#include "report_frame.h"
#include "report_sort.h"
#include "report_table.h"
#include "report_window.h"
#include "table_print_commands.h"

class QAbstractItemModel;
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
// has a table of its own, so that the other reports can be built while it stays open, and reads
// through a connection of its own on a thread of its own, so that a silent server never holds
// the window: it keeps its last list and says since when the server has not answered. How long
// a lamp is out is counted by the station's clock, the server's, never this machine's.
class TFormNOW : public ReportWindow {
    Q_OBJECT
  public:
    explicit TFormNOW(ReportFrame& frame);
    ~TFormNOW() override;

    // The frame's connection was made anew, perhaps to another server: the next refresh reads
    // the board whole, through a connection to the same server.
    void ReportConnectionChanged();

    // Asks for a refresh; the board shows its outcome when it arrives.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtnXLSXClick();
    void TimerNOWTimer();
    void LViewNOWColumnClick(int column);
    void Print1Click();
    void Pdf1Click();
    // "Перекличка": the people underground, on paper or as a PDF, from the last list read.
    void RollPrintClick();
    void RollPdfClick();
    // For tests and benchmarks of recorded stations: the server's clock of the board's session
    // is set to this before each refresh. Nothing: the server's own clock.
    void setStationClock(ReportClock clock) { stationClock_ = std::move(clock); }
    // This machine's clock, for the spreadsheet's creation time.
    void setClock(ReportClock clock) { clock_ = std::move(clock); }

    const ReportTable& boardTable() const { return table_; }
    const BoardFeed& feed() const { return *feed_; }
    // The shift that decides who is overdue: the box's, or the last valid one while the box
    // holds none.
    std::int64_t shiftSeconds() const { return shiftSeconds_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createControls();
    void createMenu();
    TablePrintout printout() const;
    QStringList notes() const;
    TablePrintout rollCall(ReportTable& table, QAbstractItemModel& model) const;
    void printRollCall(bool toPdf);
    void createTable();
    void readSettings();
    void rememberSettings() const;
    void applyTimerSettings();
    BoardSettings readBoardSettings() const;
    void readShift();
    void showSnapshot();
    void showBoard();
    void showCounts(const std::vector<BoardLine>& lines);
    static void showCount(QLineEdit& box, std::size_t count);
    void showSections(std::vector<SectionCount> sections);
    void showUpdated();
    std::set<std::string> selectedLamps() const;
    void selectLamps(const std::set<std::string>& lamps);

    ReportFrame& frame_;
    ReportClock stationClock_;
    ReportClock clock_ = systemNow;
    BoardFeed* feed_ = nullptr;
    bool reloadNeeded_ = true;
    std::int64_t shiftSeconds_ = BoardSettings{}.shiftSeconds;
    std::vector<BoardLine> lines_;
    ReportTable table_;
    SortState sort_;
    bool sortedByUser_ = false;
    // Views into the shown snapshot's lamps, which outlive them: a refresh rebuilds both at once.
    std::unordered_set<std::string_view> overdueLamps_;
    std::vector<SectionCount> listedSections_;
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
    QPushButton* BitBtnXLSX = nullptr;
    QPushButton* BitBtnROLL = nullptr;
    QListWidget* ListUCH = nullptr;
    QLabel* LabelMARK = nullptr;
    QTableView* LViewNOW = nullptr;
    QTimer* TimerNOW = nullptr;
    QMenuBar* menuBar_ = nullptr;
};

}  // namespace orv::report
