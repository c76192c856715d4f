#pragma once

#include <string>
#include <vector>

#include "mysql_connection.h"

// The server's general query log, kept in its table while an object of this class exists, so
// that a test reads exactly which statements a program sent.
namespace orv::test {

class GeneralLog {
  public:
    // Turns the log on over `db` (a root connection that the test keeps), emptied.
    explicit GeneralLog(MysqlConnection& db);
    ~GeneralLog();
    GeneralLog(const GeneralLog&) = delete;
    GeneralLog& operator=(const GeneralLog&) = delete;

    // Forgets what was logged so far.
    void clear();

    // The statements that meet an SQL condition on the log's columns, in the order received.
    std::vector<std::string> statements(const std::string& condition);

  private:
    MysqlConnection& db_;
};

}  // namespace orv::test
