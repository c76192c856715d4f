// Takes the README's pictures of the programs' windows, offscreen, against a running server
// with demo data (the one scripts/run starts): scripts/screenshots does it in one go.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>

#include "Unit1.h"
#include "UnitNOW.h"
#include "UnitR.h"
#include "UnitRES.h"
#include "board_service.h"
#include "headless_browser.h"
#include "messages.h"
#include "window_lookup.h"
// Both programs call their main window's unit Unit1: the administration program's by its path.
#include "../admin/Unit1.h"
#include "../patch/Unit3.h"
#include "Unit2.h"

namespace {

bool save(QWidget& window, const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("screenshots: %s\n", qPrintable(path));
    return true;
}

// The first page of the report table's PDF, as poppler's pdftoppm renders it.
bool printedPage(orv::report::TForm1& form, const QDir& folder) {
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath("events.pdf");
    {
        orv::MessageRecorder recorder;
        recorder.fileNames = {pdf};
        form.Pdf1Click();
    }
    const QString picture = folder.filePath("orv_report_printed");
    QProcess render;
    render.start("pdftoppm",
                 {"-png", "-r", "90", "-f", "1", "-l", "1", "-singlefile", pdf, picture});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        std::fprintf(stderr, "screenshots: pdftoppm could not render %s\n", qPrintable(pdf));
        return false;
    }
    std::printf("screenshots: %s.png\n", qPrintable(picture));
    return true;
}

bool reportWithEvents(const QDir& folder) {
    orv::report::TForm1 form;
    form.resize(1100, 640);
    form.show();
    orv::control<QPushButton>(&form, "BitBtn3").click();
    if (!form.reportConnected()) {
        std::fprintf(stderr, "screenshots: cannot connect; is the server of scripts/run up?\n");
        return false;
    }
    form.Timer1Timer();
    form.N3Click();
    auto& events = orv::ownedWindow<orv::report::TFormRAP>(&form, "FormRAP");
    orv::control<QCheckBox>(&events, "CheckNUM").setChecked(false);
    orv::control<QPushButton>(&events, "BitBtn1").click();
    events.Timer1Timer();
    form.Timer2Timer();
    if (!save(form, folder, "orv_report.png") || !save(events, folder, "orv_report_events.png")) {
        return false;
    }
    // Sorted by lamp, then by code (a sort keeps the order of equal rows), as text.
    form.LViewColumnClick(3);
    form.LViewColumnClick(4);
    form.N4Click();
    return save(orv::ownedWindow<QWidget>(&form, "TextViewer"), folder, "orv_report_text.png") &&
           printedPage(form, folder);
}

// The board of the lamps out, as of the station's latest event: the demo station ends inside a
// shift, so lamps are out.
bool reportBoard(const QDir& folder) {
    orv::report::TForm1 form;
    orv::control<QPushButton>(&form, "BitBtn3").click();
    std::optional<orv::StoredResult> latest = form.reportDb().query(
        "SELECT CONCAT(Date, ' ', Time) FROM event ORDER BY Date DESC, Time DESC LIMIT 1");
    if (!form.reportConnected() || !latest || !latest->next()) {
        std::fprintf(stderr, "screenshots: no events for the board\n");
        return false;
    }
    const QDateTime now = QDateTime::fromString(
        QString::fromStdString(std::string(latest->cell(0).value_or(""))), "yyyy-MM-dd HH:mm:ss");
    auto& board = orv::ownedWindow<orv::report::TFormNOW>(&form, "FormNOW");
    board.setStationClock([now] { return now; });
    board.resize(1100, 520);
    form.NOWClick();
    orv::report::WaitForBoard(board.feed());
    return save(board, folder, "orv_report_board.png");
}

// The battery life plan of the demo station with its defaults, the chart of the first battery
// whose capacity trend sets a date still to come, and the months of the plan.
bool reportBatteryLife(const QDir& folder) {
    orv::report::TForm1 form;
    form.resize(1100, 640);
    form.show();
    orv::control<QPushButton>(&form, "BitBtn3").click();
    form.Timer1Timer();
    form.RESClick();
    auto& window = orv::ownedWindow<orv::report::TFormRES>(&form, "FormRES");
    orv::control<QPushButton>(&window, "BitBtn1").click();
    form.Timer2Timer();
    const auto& entries = window.lastRun().plan.entries;
    const QDate today = QDate::currentDate();
    const auto chosen = std::find_if(entries.begin(), entries.end(), [&today](const auto& entry) {
        return entry.forecast.reason == orv::report::ReplaceReason::Capacity &&
               entry.forecast.trend && !entry.forecast.dueBy(today);
    });
    if (chosen == entries.end()) {
        std::fprintf(stderr, "screenshots: no battery of the plan has a capacity trend\n");
        return false;
    }
    auto& table = orv::control<QTableView>(&form, "LView");
    table.setCurrentIndex(table.model()->index(static_cast<int>(chosen - entries.begin()), 1));
    table.scrollTo(table.currentIndex());
    if (!save(form, folder, "orv_report_resource.png")) {
        return false;
    }
    orv::MessageRecorder recorder;
    orv::control<QPushButton>(&window, "BitBtn2").click();
    recorder.fileNames = {folder.filePath("orv_report_resource_chart.png"),
                          folder.filePath("orv_report_resource_months.png")};
    orv::control<QPushButton>(&window, "BitBtn3").click();
    orv::control<QTabWidget>(&window, "PageCharts").setCurrentIndex(1);
    orv::control<QPushButton>(&window, "BitBtn3").click();
    if (!recorder.shown.empty()) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(recorder.texts().join(" ")));
        return false;
    }
    std::printf("screenshots: the battery chart and the months of the plan\n");
    return true;
}

// The administration program connected, and its employee register listing the station's
// employees with the first one copied into the boxes, as after a click on it.
bool adminWithRegister(const QDir& folder) {
    orv::admin::TForm1 form;
    form.show();
    orv::control<QPushButton>(&form, "BitBtn3").click();
    if (!form.adminConnection().isOpen()) {
        std::fprintf(stderr, "screenshots: orv_admin cannot connect; is the server up?\n");
        return false;
    }
    if (!save(form, folder, "orv_admin.png")) {
        return false;
    }
    orv::control<QPushButton>(&form, "BitBtn2").click();
    auto& employees = orv::ownedWindow<orv::admin::TFormRAB>(&form, "FormRAB");
    employees.resize(1100, 560);
    orv::control<QTableView>(&employees, "LV").selectRow(0);
    employees.LVClick();
    return save(employees, folder, "orv_admin_register.png");
}

// The board's page as a wall screen in the lamp room shows it across the room, and as a phone
// in a shift supervisor's hand, in Debian's headless Chromium: served by the board service from
// the same server, by the server's clock, as a mine's network would have it.
bool boardPages(const QDir& folder) {
    orv::board::BoardServiceConfig config;
    config.user = "root";
    config.key = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    config.listenPort = 0;
    orv::board::BoardService service(config);
    QString error;
    if (!service.start(error) || !orv::report::WaitForBoard(service.feed()) ||
        !service.feed().snapshot().succeeded) {
        std::fprintf(stderr, "screenshots: the board service cannot read the board %s\n",
                     qPrintable(error));
        return false;
    }
    orv::browser::HeadlessBrowser browser;
    if (!browser.start()) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(browser.error()));
        return false;
    }
    const struct {
        const char* name;
        QSize size;
        double pixelRatio;
        bool phone;
    } screens[] = {
        {"orv_board_wall.png", {1920, 1080}, 1, false},
        {"orv_board_phone.png", {390, 844}, 2, true},
    };
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/?key=%2").arg(service.port()).arg(config.key);
    for (const auto& screen : screens) {
        std::optional<QByteArray> png;
        if (browser.emulateScreen(screen.size, screen.pixelRatio, screen.phone) &&
            browser.open(address) &&
            browser.waitUntil("return /^\\d+$/.test(document.getElementById('out').textContent)",
                              std::chrono::seconds(30))) {
            png = browser.screenshot();
        }
        QFile file(folder.filePath(screen.name));
        if (!png) {
            std::fprintf(stderr, "screenshots: %s\n", qPrintable(browser.error()));
            return false;
        }
        if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size()) {
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file.fileName()));
            return false;
        }
        std::printf("screenshots: %s\n", qPrintable(file.fileName()));
    }
    return true;
}

bool patchWindow(const QDir& folder) {
    orv::patch::TFormNBS form;
    form.show();
    return save(form, folder, "orv_patch.png");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The windows neither read nor change what the user's programs remember.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication application(argc, argv);
    const QDir folder(argc > 1 ? argv[1] : "docs");
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    // The text report is written into the current folder; keep it out of the project.
    QTemporaryDir scratch;
    const QDir output(folder.absolutePath());
    QDir::setCurrent(scratch.path());
    const bool report = reportWithEvents(output) && reportBoard(output);
    const bool batteryLife = reportBatteryLife(output);
    const bool admin = adminWithRegister(output);
    const bool patch = patchWindow(output);
    const bool board = boardPages(output);
    return report && batteryLife && admin && patch && board ? 0 : 1;
}
