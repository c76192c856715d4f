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

namespace {

MysqlConnection connectAs(std::string_view user, std::string_view password,
                          std::string_view database) {
    MysqlConnection connection;
    const std::string host = std::string(kHost) + ":" + std::to_string(serverPort());
    if (!connection.connect(host, user, password, database)) {
        ADD_FAILURE() << "cannot connect to the test server at " << host << " as " << user << ": "
                      << connection.errorNumber() << " " << connection.errorText();
    }
    return connection;
}

}  // namespace

MysqlConnection connectAsRoot(std::string_view database) {
    return connectAs(kUser, "", database);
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

namespace {

std::string changedGlobalSqlMode(std::string_view modes, GlobalSqlMode::Change change) {
    std::string mode(modes);
    if (change == GlobalSqlMode::Change::Add) {
        MysqlConnection server = connectAsRoot();
        const auto rows = rowsOf(server, "SELECT @@GLOBAL.sql_mode");
        const std::string current = rows.empty() ? std::string() : rows.front().front();
        if (!current.empty()) {
            mode = current + (mode.empty() ? "" : ",") + mode;
        }
    }
    return mode;
}

}  // namespace

GlobalSqlMode::GlobalSqlMode(std::string_view modes, Change change)
    : mode_("sql_mode", changedGlobalSqlMode(modes, change)) {}

GlobalVariable::GlobalVariable(std::string_view name, std::string_view value)
    : server_(connectAsRoot()), name_(name) {
    const auto rows = rowsOf(server_, "SELECT @@GLOBAL." + name_);
    saved_ = rows.empty() ? std::string() : rows.front().front();
    mustExecute(server_, "SET GLOBAL " + name_ + " = \"" + escapeForQuotes(value) + "\"");
}

GlobalVariable::~GlobalVariable() {
    mustExecute(server_, "SET GLOBAL " + name_ + " = \"" + escapeForQuotes(saved_) + "\"");
}

ServerUser::ServerUser(std::string_view name, std::string_view password, std::string_view grant)
    : server_(connectAsRoot()),
      account_("'" + std::string(name) + "'@'127.0.0.1'"),
      name_(name),
      password_(password) {
    // One left behind by a test that was killed half-way would make CREATE USER fail.
    mustExecute(server_, "DROP USER IF EXISTS " + account_);
    mustExecute(server_,
                "CREATE USER " + account_ + " IDENTIFIED BY \"" + escapeForQuotes(password) + "\"");
    mustExecute(server_, "GRANT " + std::string(grant) + " TO " + account_);
}

ServerUser::~ServerUser() {
    mustExecute(server_, "DROP USER IF EXISTS " + account_);
}

MysqlConnection ServerUser::connect(std::string_view database) const {
    return connectAs(name_, password_, database);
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
