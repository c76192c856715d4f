// The private server that scripts/db starts for tests and demos. Its root has an empty password,
// so whoever reaches it must not reach the machine's files through it: no file outside its own
// private folder is read or written, the client's files are not asked for, and started by root
// it runs as an unprivileged user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "test_server.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(PrivateServer, FilesAreExchangedOnlyInItsOwnPrivateFolder) {
    MysqlConnection root = test::connectAsRoot();
    const auto settings =
        test::rowsOf(root, "SELECT @@secure_file_priv, @@local_infile, @@datadir");
    ASSERT_EQ(settings.size(), 1u);
    const std::string& filesFolder = settings[0][0];
    EXPECT_EQ(settings[0][1], "0") << "the server asks clients for their files";
    const fs::path serverFolder = fs::path(settings[0][2]).parent_path().parent_path();
    // NULL would let it read and write files anywhere.
    EXPECT_EQ(fs::path(filesFolder).parent_path().parent_path(), serverFolder) << filesFolder;
    EXPECT_EQ(
        fs::status(filesFolder).permissions() & (fs::perms::group_all | fs::perms::others_all),
        fs::perms::none)
        << filesFolder;

    const std::string outside = "/tmp/orv-private-server-" + std::to_string(::getpid());
    fs::remove(outside);
    EXPECT_FALSE(root.execute("SELECT 1 INTO OUTFILE \"" + outside + "\""));
    EXPECT_EQ(root.errorNumber(), 1290u) << root.errorText();  // --secure-file-priv
    EXPECT_FALSE(fs::exists(outside));
    fs::remove(outside);
    EXPECT_EQ(test::rowsOf(root, "SELECT LOAD_FILE(\"/etc/passwd\") IS NULL"),
              std::vector<std::vector<std::string>>{{"1"}});
}

// Root's processes may write any file; a server started by root hands that on to whoever reaches
// it unless it gives up root first.
TEST(PrivateServer, DoesNotRunAsRoot) {
    MysqlConnection root = test::connectAsRoot();
    const auto pidFile = test::rowsOf(root, "SELECT @@pid_file");
    ASSERT_EQ(pidFile.size(), 1u);
    std::ifstream pidText(pidFile[0][0]);
    pid_t pid = 0;
    ASSERT_TRUE(pidText >> pid) << "cannot read " << pidFile[0][0];
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line) && line.rfind("Uid:", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("Uid:", 0), 0u) << "no process " << pid;
    // Real, effective, saved and file system user: none of them root.
    std::istringstream uids(line.substr(4));
    std::vector<unsigned> read{std::istream_iterator<unsigned>(uids), {}};
    EXPECT_EQ(read.size(), 4u) << line;
    EXPECT_EQ(std::count(read.begin(), read.end(), 0u), 0) << line;
}

}  // namespace
}  // namespace orv
