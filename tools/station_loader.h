#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"
#include "schema_indexes.h"
#include "station_history.h"

// Writes a generated history into a database through multi-row INSERTs inside transactions.
namespace orv::gen {

// The tables in the order their counts are reported.
enum class Table : std::size_t {
    Worker,
    Event,
    CellStat,
    AccumDis,
    BattDisRep,
    AccumCh,
    BattChRep,
    SmenaBatt,
    BattParm,
    BattLog,
    BattAll,
};
inline constexpr std::size_t kTableCount = 11;
std::string_view tableName(Table table);

using TableCounts = std::array<std::uint64_t, kTableCount>;

// A statement the server refused, with the server's number and text.
class ServerError : public std::runtime_error {
  public:
    ServerError(unsigned number, const std::string& text)
        : std::runtime_error(text), number_(number) {}
    unsigned number() const { return number_; }

  private:
    unsigned number_;
};

// The database holds something that a fresh history would clash with.
class DatabaseNotEmpty : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A database that the generator did not make: dropping it could destroy a station's records.
class ForeignDatabase : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The table by which the generator knows a database it made itself. The station's programs
// never create it, and a database made by them or restored from a station lacks it.
inline constexpr std::string_view kMarkerTable = "orv_gen_made";

enum class Preparation {
    UseExisting,    // the database and its tables must exist and be empty
    CreateMissing,  // create the database and the tables that are missing; they must be empty
    Recreate,       // drop the database if the generator made it, and create it anew
    RecreateAny,    // drop the database whoever made it, and create it anew
};

// Leaves the connection on the database, ready for loading. A database it creates gets the
// marker table. Throws ServerError, DatabaseNotEmpty or ForeignDatabase.
void prepareDatabase(MysqlConnection& connection, std::string_view database,
                     Preparation preparation);

// The INSERT of one event stamped with the server's clock when it runs, as the station stamps
// what happens with its own clock; the row's own time is not written.
std::string eventInsertAtServerNow(const EventRow& row, const MysqlConnection& connection);

// Creates the secondary indexes the database lacks, and returns those left for a later run
// because another session's transaction kept their table held. Throws ServerError.
std::vector<schema::PostponedIndex> createIndexes(MysqlConnection& connection);

class StationLoader : public HistorySink {
  public:
    struct Limits {
        std::size_t rowsPerStatement = 2000;
        std::size_t bytesPerStatement = 2u << 20;
        std::size_t rowsPerTransaction = 50000;
    };

    explicit StationLoader(MysqlConnection& connection);
    StationLoader(MysqlConnection& connection, Limits limits);
    ~StationLoader() override;

    void addWorker(const WorkerRow& row) override;
    void addEvent(const EventRow& row) override;
    void addCellStat(const CellStatRow& row) override;
    void addCapacityTest(const CapacityTestRow& row) override;
    void addLatestCapacityTest(const CapacityTestRow& row) override;
    void addCharge(const ChargeRow& row) override;
    void addLatestCharge(const ChargeRow& row) override;
    void addBatteryChange(const BatteryChangeRow& row) override;
    void addBatteryParameters(const BatteryParametersRow& row) override;
    void addBatteryParameterLog(const BatteryParametersRow& row) override;
    void addBatterySummary(const BatterySummaryRow& row) override;
    void dayFinished(int done, int total) override;

    // Sends what is still buffered and commits. Without it the last rows are rolled back.
    void finish();

    // Rows accepted per table, written or still buffered.
    const TableCounts& counts() const { return counts_; }

    std::function<void(int done, int total)> onDayFinished;

  private:
    struct Batch {
        std::string statement;
        std::size_t rows = 0;
    };

    template <typename Row>
    void add(Table table, const Row& row);
    void send(Table table);
    void run(std::string_view statement);
    void commit();

    MysqlConnection& connection_;
    Limits limits_;
    std::array<Batch, kTableCount> batches_;
    TableCounts counts_{};
    std::size_t rowsInTransaction_ = 0;
    bool inTransaction_ = false;
};

}  // namespace orv::gen
