#include "index_notice.h"

#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>

#include "mysql_connection.h"
#include "schema_indexes.h"

namespace orv::report {

QString SlowReportsNotice(MysqlConnection& connection) {
    // An index of an earlier version serves the reports still; only a missing one slows them.
    const auto pending = schema::pendingIndexTasks(connection);
    const bool eventLacksOne =
        pending && std::any_of(pending->begin(), pending->end(), [](const schema::IndexTask& task) {
            return task.step.table == "event" && !task.outdated;
        });
    if (!eventLacksOne) {
        return {};
    }
    return QStringLiteral(
        "В таблице событий нет индексов: отчёты за период будут строиться "
        "медленно, тем дольше, чем длиннее история. Индексы добавляет "
        "программа orv_patch (кнопка «Patch»).");
}

void ShowSlowReportsNotice(QMainWindow& window, MysqlConnection& connection) {
    const QString notice = SlowReportsNotice(connection);
    // The status bar appears only with something to say.
    if (!notice.isEmpty()) {
        window.statusBar()->setObjectName("StatusBar1");
        window.statusBar()->showMessage(notice);
    } else if (auto* bar = window.findChild<QStatusBar*>("StatusBar1")) {
        bar->clearMessage();
    }
}

}  // namespace orv::report
