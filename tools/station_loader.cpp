/*
 * Loads generated station history into a MySQL database as batched multi-row INSERT statements.
 * prepareDatabase first sets the database up according to the Preparation mode and, unless it has
 * just recreated it, checks that every table is empty. StationLoader then takes rows through one
 * add method per table, builds one pending INSERT per table from kLayouts, and sends a batch once
 * it reaches the row or byte limit, inside transactions that commit every rowsPerTransaction rows.
 * finish must be called to flush what is left and commit; a loader destroyed with a transaction
 * still open rolls it back.
 */
#include "station_loader.h"

#include <charconv>
#include <chrono>
#include <concepts>
#include <cstdio>

#include "schema.h"
#include "schema_indexes.h"

namespace orv::gen {
namespace {

// A table's name and its comma-separated column list; the matching writeValues overload must emit
// values in exactly this column order.
struct TableLayout {
    std::string_view name;
    std::string_view columns;
};

// Indexed by Table. DATA_ID is left to AUTO_INCREMENT, so it follows the order of delivery.
constexpr std::array<TableLayout, kTableCount> kLayouts = {{
    {"worker",
     "Date,Time,TabNum,Famile,Name,Patron,ST,Uch,Brig,WTEL,WTBNUM,NUMFIND,NUMCALL,COMMENT"},
    {"event", "Date,Time,TabNum,FabNum,KSOB,NSP1,NSP2,PSTAT,PARM1,PARM2,FL,ST,Uch,Brig,WTBNUM"},
    {"statcell",
     "Date,Time,IndNum,FabNum,UPW,UZR,U5V,GR,UPWMIN,UPWMAX,UZRMIN,UZRMAX,U5VMIN,U5VMAX,GRMIN,"
     "GRMAX,FLN"},
    {"AccumDIS",
     "Date,Time,TabNum,FabNum,IDIS,TDIS,Cacc,Cet,Proc,Tip,ST,Uch,Brig,FRAZ,VREAL,IREAL,NUMBATT"},
    {"BattDISREP",
     "Date,Time,TabNum,FabNum,IDIS,TDIS,Cacc,Cet,Proc,Tip,ST,Uch,Brig,FRAZ,VREAL,IREAL,NUMBATT"},
    {"AccumCH",
     "Date,Time,TabNum,FabNum,KZR,KZRB,Tip,ST,Uch,Brig,FZAR,VREAL,IREAL,V2Z,I2Z,NUMBATT"},
    {"BATTCHREP",
     "Date,Time,TabNum,FabNum,KZR,KZRB,Tip,ST,Uch,Brig,FZAR,VREAL,IREAL,V2Z,I2Z,NUMBATT"},
    {"SMENABATT", "Date,Time,TabNum,Tip,CELL,CNOM,VNOM,ST,Uch,Brig,IDBATT,RR"},
    {"BATTPARM",
     "Date,Time,TabNum,Tip,CELL,CNOM,VNOM,IDISD,VMIND,ICH1,VMAXCH1,TIMCH1,ICH2,VMAXCH2,TIMCH2,"
     "ICHPOD,VMAXCHPOD,IDISCNT,VMINCNT,DELTA,IMINCH,PFLAG,ST,Uch,Brig,IDBATT,RR1,COMMENT"},
    {"BATTLOG",
     "Date,Time,TabNum,Tip,CELL,CNOM,VNOM,IDISD,VMIND,ICH1,VMAXCH1,TIMCH1,ICH2,VMAXCH2,TIMCH2,"
     "ICHPOD,VMAXCHPOD,IDISCNT,VMINCNT,DELTA,IMINCH,PFLAG,ST,Uch,Brig,IDBATT,RR1,COMMENT"},
    {"BattALL",
     "Date,Time,TabNum,DATESMB,TIMESMB,KZR,KZRB,IDIS,TDIS,Cacc,Cet,Proc,Tip,ST,Uch,Brig,NUMBATT"},
}};

// Relies on the Table enumerators running from 0 to kTableCount - 1 in the same order as kLayouts.
const TableLayout& layoutOf(Table table) {
    return kLayouts[static_cast<std::size_t>(table)];
}

// Appends one parenthesised tuple of values to a statement.
class ValuesWriter {
  public:
    // Opens the tuple at once; the caller must call close exactly once after the last value, since
    // the destructor does not.
    ValuesWriter(std::string& out, const MysqlConnection& connection)
        : out_(out), connection_(connection) {
        out_ += '(';
    }
    void close() { out_ += ')'; }

    // 24 bytes hold any 64-bit integer with its sign. to_chars writes no terminator, so only the
    // range up to result.ptr is appended.
    template <std::integral Number>
    ValuesWriter& number(Number value) {
        separate();
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, result.ptr);
        return *this;
    }

    // An empty optional becomes SQL NULL in its column.
    template <std::integral Number>
    ValuesWriter& number(const std::optional<Number>& value) {
        return value ? number(*value) : null();
    }

    // The value is escaped by the connection before being wrapped in single quotes, so quotes and
    // backslashes inside it cannot end the literal.
    ValuesWriter& text(std::string_view value) {
        separate();
        out_ += '\'';
        out_ += connection_.escape(value);
        out_ += '\'';
        return *this;
    }

    // Without this overload a std::string argument could convert both to string_view and to
    // optional<string>, and the call would be ambiguous.
    ValuesWriter& text(const std::string& value) { return text(std::string_view(value)); }

    ValuesWriter& text(const std::optional<std::string>& value) {
        return value ? text(*value) : null();
    }

    // Date and Time, the two columns every table starts with.
    ValuesWriter& moment(Stamp at) {
        // Flooring to days gives midnight of the same date, so the time part always lies in [0,
        // 24h). For example, a stamp 3725 seconds after midnight prints as '01:02:05'.
        const auto day = std::chrono::floor<std::chrono::days>(at);
        const std::chrono::year_month_day date(day);
        const std::chrono::hh_mm_ss time(at - day);
        char buffer[48];
        const int length = std::snprintf(
            buffer, sizeof buffer, "'%04d-%02u-%02u','%02ld:%02ld:%02ld'",
            static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
            static_cast<long>(time.minutes().count()), static_cast<long>(time.seconds().count()));
        // The buffer already holds two quoted values joined by a comma, so one separator covers
        // both columns.
        separate();
        out_.append(buffer, static_cast<std::size_t>(length));
        return *this;
    }

    // Always fills the three columns ST, Uch and Brig, with three NULLs when there is no crew, so
    // the column count stays right.
    ValuesWriter& crew(const std::optional<Crew>& crew) {
        if (!crew) {
            return null().null().null();
        }
        return number(crew->st).number(crew->uch).number(crew->brig);
    }

    // Date and Time of the moment the server runs the statement.
    ValuesWriter& serverNow() {
        // Two columns, like moment; the server evaluates them when the statement runs.
        separate();
        out_ += "CURDATE(),CURTIME()";
        return *this;
    }

    ValuesWriter& null() {
        separate();
        out_ += "NULL";
        return *this;
    }

  private:
    // Puts a comma before every value but the first. first_ belongs to this writer, and each tuple
    // gets its own writer.
    void separate() {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
    }

    std::string& out_;
    const MysqlConnection& connection_;
    bool first_ = true;
};

void writeValues(ValuesWriter& values, const WorkerRow& row) {
    values.moment(row.at).text(row.tabNum).text(row.famile).text(row.name).text(row.patron);
    // The worker's crew is not optional, so it is written as three plain numbers rather than
    // through crew().
    values.number(row.crew.st).number(row.crew.uch).number(row.crew.brig);
    values.text(row.wtel).number(row.wtbnum).text(row.numFind).text(row.numCall).text(row.comment);
}

// An event's columns after Date and Time.
void writeEventDetails(ValuesWriter& values, const EventRow& row) {
    // Shared by the batched event insert and eventInsertAtServerNow, so both emit the same columns
    // after Date and Time.
    values.text(row.tabNum).number(row.fabNum).number(row.ksob);
    values.number(row.nsp1).number(row.nsp2).number(row.pstat).number(row.parm1).number(row.parm2);
    values.number(row.fl).crew(row.crew).number(row.wtbnum);
}

void writeValues(ValuesWriter& values, const EventRow& row) {
    values.moment(row.at);
    writeEventDetails(values, row);
}

void writeValues(ValuesWriter& values, const CellStatRow& row) {
    values.moment(row.at).text(row.indNum).number(row.fabNum);
    values.number(row.upw).number(row.uzr).number(row.u5v).number(row.gr);
    values.number(row.upwMin).number(row.upwMax).number(row.uzrMin).number(row.uzrMax);
    values.number(row.u5vMin).number(row.u5vMax).number(row.grMin).number(row.grMax);
    values.number(row.fln);
}

void writeValues(ValuesWriter& values, const CapacityTestRow& row) {
    values.moment(row.at).text(row.tabNum).number(row.fabNum);
    values.number(row.idis).number(row.tdis).number(row.cacc).number(row.cet).number(row.proc);
    values.number(row.tip).crew(row.crew);
    values.number(row.fraz).number(row.vreal).number(row.ireal).number(row.numbatt);
}

void writeValues(ValuesWriter& values, const ChargeRow& row) {
    values.moment(row.at).text(row.tabNum).number(row.fabNum);
    values.number(row.kzr).number(row.kzrb).number(row.tip).crew(row.crew);
    values.number(row.fzar).number(row.vreal).number(row.ireal).number(row.v2z).number(row.i2z);
    values.number(row.numbatt);
}

void writeValues(ValuesWriter& values, const BatteryChangeRow& row) {
    values.moment(row.at).text(row.tabNum).number(row.tip).number(row.cell);
    values.number(row.cnom).number(row.vnom).crew(row.crew).number(row.idbatt).number(row.rr);
}

void writeValues(ValuesWriter& values, const BatteryParametersRow& row) {
    values.moment(row.at).text(row.tabNum).number(row.tip).number(row.cell);
    values.number(row.cnom).number(row.vnom).number(row.idisd).number(row.vmind);
    values.number(row.ich1).number(row.vmaxch1).number(row.timch1);
    values.number(row.ich2).number(row.vmaxch2).number(row.timch2);
    values.number(row.ichpod).number(row.vmaxchpod).number(row.idiscnt).number(row.vmincnt);
    values.number(row.delta).number(row.iminch).number(row.pflag).crew(row.crew);
    values.number(row.idbatt).number(row.rr1).text(row.comment);
}

void writeValues(ValuesWriter& values, const BatterySummaryRow& row) {
    // moment is called twice: once for Date and Time, then for DATESMB and TIMESMB.
    values.moment(row.at).text(row.tabNum).moment(row.installedAt);
    values.number(row.kzr).number(row.kzrb).number(row.idis).number(row.tdis);
    values.number(row.cacc).number(row.cet).number(row.proc).number(row.tip).crew(row.crew);
    values.number(row.numbatt);
}

std::string quotedName(std::string_view name) {
    return "`" + std::string(name) + "`";
}

// Any failed statement becomes a ServerError carrying the connection's error number and text.
void mustRun(MysqlConnection& connection, std::string_view statement) {
    if (!connection.execute(statement)) {
        throw ServerError(connection.errorNumber(), connection.errorText());
    }
}

// With onlyMissing, the statement is rebuilt from the create prefix, IF NOT EXISTS and the step's
// text, so tables that already exist are kept as they are.
void createTables(MysqlConnection& connection, bool onlyMissing) {
    for (const schema::TableStep& step : schema::tableSteps()) {
        std::string statement = schema::createTableStatement(step);
        if (onlyMissing) {
            statement =
                std::string(schema::kCreateTablePrefix) + "IF NOT EXISTS " + std::string(step.text);
        }
        mustRun(connection, statement);
    }
}

// The server error number that CREATE DATABASE gives when the database already exists;
// CreateMissing accepts it as "found".
constexpr unsigned kDatabaseExists = 1007;

// Must run after USE, so the marker table lands in the new database. Its presence is what lets
// existsWithoutMarker tell a database made here from any other.
void mark(MysqlConnection& connection) {
    const std::string table(kMarkerTable);
    mustRun(connection, "CREATE TABLE " + table + " (made_at DATETIME NOT NULL)");
    mustRun(connection, "INSERT INTO " + table + " VALUES (NOW())");
}

// A database that exists and lacks the marker table.
bool existsWithoutMarker(MysqlConnection& connection, std::string_view database) {
    // Escaped and quoted, so it can be compared against SCHEMATA and TABLES as a string literal.
    const std::string schema = "'" + connection.escape(database) + "'";
    const std::string statement =
        "SELECT (SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + schema +
        "), (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + schema +
        " AND TABLE_NAME = '" + std::string(kMarkerTable) + "')";
    std::optional<StoredResult> result = connection.query(statement);
    if (!result || !result->next()) {
        throw ServerError(connection.errorNumber(), connection.errorText());
    }
    // Both counts come back as text cells. A database that does not exist yields false, so
    // Recreate goes on to drop nothing and create it.
    return result->cell(0) != Cell("0") && result->cell(1) == Cell("0");
}

// Table names are unqualified, so this relies on the USE issued before it.
void requireEmptyTables(MysqlConnection& connection, std::string_view database) {
    for (const TableLayout& layout : kLayouts) {
        // LIMIT 1 keeps the check cheap; rowCount is then either 0 or 1.
        const std::string statement = "SELECT 1 FROM " + std::string(layout.name) + " LIMIT 1";
        std::optional<StoredResult> result = connection.query(statement);
        if (!result) {
            throw ServerError(connection.errorNumber(), connection.errorText());
        }
        if (result->rowCount() > 0) {
            throw DatabaseNotEmpty("table " + std::string(database) + "." +
                                   std::string(layout.name) +
                                   " already holds rows; use --reset to replace the database");
        }
    }
}

}  // namespace

std::string_view tableName(Table table) {
    return layoutOf(table).name;
}

// Recreate and RecreateAny return before the emptiness check because their tables are brand new.
// CreateMissing and UseExisting fall through to it.
void prepareDatabase(MysqlConnection& connection, std::string_view database,
                     Preparation preparation) {
    const std::string name = quotedName(database);
    // Texts are Windows-1251; a server whose default differs must not convert them.
    const std::string create = "CREATE DATABASE " + name + " CHARACTER SET cp1251";
    switch (preparation) {
        case Preparation::Recreate:
            // Refuses to drop a database that exists without the marker; an absent database passes
            // and is created.
            if (existsWithoutMarker(connection, database)) {
                throw ForeignDatabase(
                    "database " + std::string(database) +
                    " was not made by orv_gen, so --reset does not drop it: it may hold a "
                    "station's records. Nothing was changed. Add --force to drop it all the same.");
            }
            [[fallthrough]];
        case Preparation::RecreateAny:
            mustRun(connection, "DROP DATABASE IF EXISTS " + name);
            mustRun(connection, create);
            mustRun(connection, "USE " + name);
            mark(connection);
            // The database was just created, so plain CREATE TABLE statements cannot collide.
            createTables(connection, false);
            return;
        case Preparation::CreateMissing: {
            // Created here, or found: only a database made here gets the marker.
            const bool created = connection.execute(create);
            // Only the "exists" error is tolerated. A database found this way gets no marker, so a
            // later Recreate treats it as foreign.
            if (!created && connection.errorNumber() != kDatabaseExists) {
                throw ServerError(connection.errorNumber(), connection.errorText());
            }
            mustRun(connection, "USE " + name);
            if (created) {
                mark(connection);
            }
            createTables(connection, true);
            break;
        }
        case Preparation::UseExisting:
            mustRun(connection, "USE " + name);
            break;
    }
    requireEmptyTables(connection, database);
}

// Builds a single-row event INSERT dated by the server's clock. The statement is returned, not
// run: it goes through no batch and is not counted.
std::string eventInsertAtServerNow(const EventRow& row, const MysqlConnection& connection) {
    const TableLayout& layout = layoutOf(Table::Event);
    std::string statement = "INSERT INTO " + std::string(layout.name) + " (" +
                            std::string(layout.columns) + ") VALUES ";
    ValuesWriter values(statement, connection);
    values.serverNow();
    writeEventDetails(values, row);
    values.close();
    return statement;
}

std::vector<schema::PostponedIndex> createIndexes(MysqlConnection& connection) {
    std::vector<schema::PostponedIndex> postponed;
    schema::IndexRun run;
    // Any index failure aborts by throwing from inside the callback. Postponed indexes are
    // collected and handed back to the caller.
    run.failed = [](unsigned number, const std::string& text, std::string_view) {
        throw ServerError(number, text);
    };
    run.postponed = [&postponed](const schema::PostponedIndex& index) {
        postponed.push_back(index);
    };
    schema::createMissingIndexes(connection, run);
    return postponed;
}

// Delegates with default-constructed Limits.
StationLoader::StationLoader(MysqlConnection& connection) : StationLoader(connection, Limits{}) {}

StationLoader::StationLoader(MysqlConnection& connection, Limits limits)
    : connection_(connection), limits_(limits) {}

// The ROLLBACK result is ignored. Rows sent since the last commit are lost if finish was not
// called or a send threw.
StationLoader::~StationLoader() {
    if (inTransaction_) {
        connection_.execute("ROLLBACK");
    }
}

// The first row of a batch starts a fresh statement; the extra 4096 bytes of reserve absorb the
// tuple that crosses the byte limit. The check runs after appending, so a statement can exceed
// bytesPerStatement by one tuple, and with rowsPerStatement 1000 the 1000th row triggers the send.
template <typename Row>
void StationLoader::add(Table table, const Row& row) {
    Batch& batch = batches_[static_cast<std::size_t>(table)];
    if (batch.rows == 0) {
        const TableLayout& layout = layoutOf(table);
        batch.statement.reserve(limits_.bytesPerStatement + 4096);
        batch.statement.assign("INSERT INTO ");
        batch.statement.append(layout.name).append(" (").append(layout.columns).append(") VALUES ");
    } else {
        batch.statement += ',';
    }
    ValuesWriter values(batch.statement, connection_);
    writeValues(values, row);
    values.close();
    ++batch.rows;
    // counts_ counts every row accepted, whether or not its batch has been sent yet.
    ++counts_[static_cast<std::size_t>(table)];
    if (batch.rows >= limits_.rowsPerStatement ||
        batch.statement.size() >= limits_.bytesPerStatement) {
        send(table);
    }
}

// Opens a transaction lazily on the first batch. Commits happen only at batch boundaries, so a
// transaction can run past rowsPerTransaction by up to one batch. If run throws, the batch is left
// intact and inTransaction_ stays true, so the destructor rolls back.
void StationLoader::send(Table table) {
    Batch& batch = batches_[static_cast<std::size_t>(table)];
    if (batch.rows == 0) {
        return;
    }
    if (!inTransaction_) {
        run("START TRANSACTION");
        inTransaction_ = true;
    }
    run(batch.statement);
    rowsInTransaction_ += batch.rows;
    batch.rows = 0;
    batch.statement.clear();
    if (rowsInTransaction_ >= limits_.rowsPerTransaction) {
        commit();
    }
}

void StationLoader::run(std::string_view statement) {
    if (!connection_.execute(statement)) {
        throw ServerError(connection_.errorNumber(), connection_.errorText());
    }
}

// Resets the row count even when no transaction is open, so the next one starts counting from
// zero.
void StationLoader::commit() {
    if (inTransaction_) {
        run("COMMIT");
        inTransaction_ = false;
    }
    rowsInTransaction_ = 0;
}

// Flushes every table's partial batch in Table order, then commits whatever transaction is still
// open.
void StationLoader::finish() {
    for (std::size_t table = 0; table < kTableCount; ++table) {
        send(static_cast<Table>(table));
    }
    commit();
}

void StationLoader::addWorker(const WorkerRow& row) {
    add(Table::Worker, row);
}
void StationLoader::addEvent(const EventRow& row) {
    add(Table::Event, row);
}
void StationLoader::addCellStat(const CellStatRow& row) {
    add(Table::CellStat, row);
}
void StationLoader::addCapacityTest(const CapacityTestRow& row) {
    add(Table::AccumDis, row);
}
void StationLoader::addLatestCapacityTest(const CapacityTestRow& row) {
    add(Table::BattDisRep, row);
}
void StationLoader::addCharge(const ChargeRow& row) {
    add(Table::AccumCh, row);
}
void StationLoader::addLatestCharge(const ChargeRow& row) {
    add(Table::BattChRep, row);
}
void StationLoader::addBatteryChange(const BatteryChangeRow& row) {
    add(Table::SmenaBatt, row);
}
void StationLoader::addBatteryParameters(const BatteryParametersRow& row) {
    add(Table::BattParm, row);
}
void StationLoader::addBatteryParameterLog(const BatteryParametersRow& row) {
    add(Table::BattLog, row);
}
void StationLoader::addBatterySummary(const BatterySummaryRow& row) {
    add(Table::BattAll, row);
}

// Forwards progress only when a callback has been set.
void StationLoader::dayFinished(int done, int total) {
    if (onDayFinished) {
        onDayFinished(done, total);
    }
}

}  // namespace orv::gen
