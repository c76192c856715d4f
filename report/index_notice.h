#pragma once

#include <QString>

class QMainWindow;

namespace orv {
class MysqlConnection;
}

// Reports over a period read the whole event log of a database that lacks the indexes orv_patch
// adds; the user hears it once, in the status bar, instead of only waiting.
namespace orv::report {

// The notice for a database whose `event` lacks an index; empty when it has them all or the
// server could not be asked (a report would then say what is wrong).
QString SlowReportsNotice(MysqlConnection& connection);

// Shows the notice for the database just connected in the window's status bar, or takes back
// one shown for an earlier database.
void ShowSlowReportsNotice(QMainWindow& window, MysqlConnection& connection);

}  // namespace orv::report
