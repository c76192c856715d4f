#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mysql_connection.h"

// The tests share one private server, started by scripts/test, which hands its port over in
// MYSQL_TCP_PORT. Programs connect with port 0 and the client library picks the port up there.
namespace orv::test {

inline constexpr std::string_view kHost = "127.0.0.1";
inline constexpr std::string_view kUser = "root";

// The port of the test server; aborts the test program with a clear message when none is set.
unsigned serverPort();

// A root connection to the test server (no default database when database is empty).
MysqlConnection connectAsRoot(std::string_view database = {});

// Sends a statement that must succeed; a failure fails the current test with the server's text.
void mustExecute(MysqlConnection& connection, std::string_view statement);

// The rows of a statement that must succeed, NULL as "NULL".
std::vector<std::vector<std::string>> rowsOf(MysqlConnection& db, const std::string& statement);

// Waits until the server has ended the connection with this CONNECTION_ID(), as it does a moment
// after the client said goodbye or the connection was killed; false if it does not.
bool connectionEnded(MysqlConnection& observer, const std::string& id);

// A global variable of the server set to `value` for as long as this lives, then given back what
// it held, whatever the test did meanwhile.
class GlobalVariable {
  public:
    GlobalVariable(std::string_view name, std::string_view value);
    ~GlobalVariable();
    GlobalVariable(const GlobalVariable&) = delete;
    GlobalVariable& operator=(const GlobalVariable&) = delete;

  private:
    MysqlConnection server_;
    std::string name_;
    std::string saved_;
};

// A user of the test server without root's privileges, connecting from 127.0.0.1, for as long as
// this lives. What is granted to it is given as the privileges and the objects of a GRANT.
class ServerUser {
  public:
    ServerUser(std::string_view name, std::string_view password, std::string_view grant);
    ~ServerUser();
    ServerUser(const ServerUser&) = delete;
    ServerUser& operator=(const ServerUser&) = delete;

    // A connection of this user to the test server; a failure fails the test.
    MysqlConnection connect(std::string_view database = {}) const;

  private:
    MysqlConnection server_;
    std::string account_;
    std::string name_;
    std::string password_;
};

// The server's global sql_mode, which every connection opened meanwhile starts with, changed for
// as long as this lives: some stations' servers run with modes that change how statements read.
class GlobalSqlMode {
  public:
    enum class Change { Add, Replace };
    GlobalSqlMode(std::string_view modes, Change change);

  private:
    GlobalVariable mode_;
};

// Drops orvbase (if any) and creates it empty, or with all eleven tables.
void recreateEmptyOrvbase();
void recreateOrvbaseWithTables();

}  // namespace orv::test
