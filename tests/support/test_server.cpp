#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "schema.h"

namespace orv::test {

unsigned serverPort() {
    const char* port = std::getenv("MYSQL_TCP_PORT");
    if (!port || !*port) {
        std::fprintf(stderr,
                     "MYSQL_TCP_PORT is not set: run the tests through scripts/test, which starts "
                     "a private database server for them.\n");
        std::exit(2);
    }
    return static_cast<unsigned>(std::atoi(port));
}

MysqlConnection connectAsRoot(std::string_view database) {
    MysqlConnection connection;
    const std::string host = std::string(kHost) + ":" + std::to_string(serverPort());
    if (!connection.connect(host, kUser, "", database)) {
        ADD_FAILURE() << "cannot connect to the test server at " << host << ": "
                      << connection.errorNumber() << " " << connection.errorText();
    }
    return connection;
}

void mustExecute(MysqlConnection& connection, std::string_view statement) {
    EXPECT_TRUE(connection.execute(statement))
        << statement << "\n-> " << connection.errorNumber() << " " << connection.errorText();
}

std::vector<std::vector<std::string>> rowsOf(MysqlConnection& db, const std::string& statement) {
    std::optional<StoredResult> result = db.query(statement);
    if (!result) {
        ADD_FAILURE() << statement << " -> " << db.errorNumber() << " " << db.errorText();
        return {};
    }
    std::vector<std::vector<std::string>> rows;
    for (const TextRow& row : readAllRows(*result)) {
        std::vector<std::string>& out = rows.emplace_back();
        for (const auto& cell : row) {
            out.push_back(cell.value_or("NULL"));
        }
    }
    return rows;
}

bool connectionEnded(MysqlConnection& observer, const std::string& id) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (rowsOf(observer, "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                                 id) == std::vector<std::vector<std::string>>{{"0"}}) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

GlobalSqlMode::GlobalSqlMode(std::string_view modes, Change change) : server_(connectAsRoot()) {
    const auto rows = rowsOf(server_, "SELECT @@GLOBAL.sql_mode");
    saved_ = rows.empty() ? std::string() : rows.front().front();
    std::string mode(modes);
    if (change == Change::Add && !saved_.empty()) {
        mode = saved_ + (mode.empty() ? "" : ",") + mode;
    }
    mustExecute(server_, "SET GLOBAL sql_mode = '" + mode + "'");
}

GlobalSqlMode::~GlobalSqlMode() {
    mustExecute(server_, "SET GLOBAL sql_mode = '" + saved_ + "'");
}

void recreateEmptyOrvbase() {
    MysqlConnection server = connectAsRoot();
    mustExecute(server, "DROP DATABASE IF EXISTS orvbase");
    mustExecute(server, schema::kCreateDatabaseStatement);
}

void recreateOrvbaseWithTables() {
    recreateEmptyOrvbase();
    MysqlConnection database = connectAsRoot(schema::kDatabaseName);
    for (const schema::TableStep& step : schema::tableSteps()) {
        mustExecute(database, schema::createTableStatement(step));
    }
}

}  // namespace orv::test
