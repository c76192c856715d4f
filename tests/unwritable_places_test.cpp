// The report program writing where nothing can be written: the spreadsheet on a full filesystem
// of the test's own, and the text report with a current folder that takes no file. The
// filesystems are small tmpfs mounts in a mount namespace of this test's process, which nothing
// else sees; where the system allows no such mount, those cases are skipped (xml_spreadsheet_test
// covers a full disk with a file size limit instead).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "Unit1.h"
#include "UnitR.h"
#include "messages.h"
#include "schema.h"
#include "test_server.h"
#include "text_viewer.h"
#include "window_lookup.h"

namespace orv::report {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPage = 4096;

bool privateMountsAllowed() {
    static const bool allowed = ::unshare(CLONE_NEWNS) == 0 &&
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return allowed;
}

// Fills a filesystem with one file until nothing fits any more, then gives `freePages` back.
void fillUpLeaving(const fs::path& filler, std::size_t freePages) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string page(kPage, 'f');
    off_t written = 0;
    while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
        written += static_cast<off_t>(kPage);
    }
    const auto back = static_cast<off_t>(freePages * kPage);
    EXPECT_EQ(::ftruncate(fd, written > back ? written - back : 0), 0);
    ::close(fd);
}

// A small tmpfs on a temporary folder, filled up but for `freePages` after `prepare` has put
// its files in, and then made read-only when asked.
class OwnFilesystem {
  public:
    enum class Access { Writable, ReadOnly };

    static std::unique_ptr<OwnFilesystem> mount(
        std::size_t freePages, Access access, const std::function<void(const fs::path&)>& prepare) {
        if (!privateMountsAllowed()) {
            return nullptr;
        }
        auto own = std::unique_ptr<OwnFilesystem>(new OwnFilesystem);
        const std::string options = "size=" + std::to_string(kPages * kPage);
        if (::mount("orv-test", own->path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            return nullptr;
        }
        own->mounted_ = true;
        prepare(own->path());
        fillUpLeaving(own->path() / "filler", freePages);
        if (access == Access::ReadOnly &&
            ::mount(nullptr, own->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return nullptr;
        }
        return own;
    }

    ~OwnFilesystem() {
        if (mounted_) {
            ::umount2(path().c_str(), MNT_DETACH);
        }
    }

    fs::path path() const { return folder_.path().toStdString(); }

    // Every file but the filler.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path())) {
            if (entry.path().filename() != "filler") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

  private:
    static constexpr std::size_t kPages = 8;

    OwnFilesystem() = default;

    QTemporaryDir folder_;
    bool mounted_ = false;
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The report program with an event report of a few dozen rows: a workbook of two pages and more.
class UnwritablePlaces : public ::testing::Test {
  protected:
    void SetUp() override {
        test::recreateOrvbaseWithTables();
        MysqlConnection db = test::connectAsRoot(schema::kDatabaseName);
        test::mustExecute(db,
                          "INSERT INTO event (Date, Time, TabNum, KSOB, ST, Uch, Brig) SELECT "
                          "'2013-05-01', SEC_TO_TIME(seq * 60), LPAD(seq, 4, '0'), 12297, 1, 2, 3 "
                          "FROM seq_1_to_60");
        control<QPushButton>(&form, "BitBtn3").click();
        form.N3Click();
        auto& events = ownedWindow<TFormRAP>(&form, "FormRAP");
        control<QCheckBox>(&events, "CheckNUM").setChecked(false);
        control<QDateEdit>(&events, "DateTimePicker2").setDate(QDate(2013, 12, 31));
        control<QPushButton>(&events, "BitBtn1").click();
        ASSERT_EQ(form.reportTable().rows.size(), 60u);
        ASSERT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
    }

    void TearDown() override { QDir::setCurrent(startFolder); }

    // Shows the text report with the current folder at `folder`, and says what the viewer says.
    QString viewIn(const QString& folder) {
        QDir::setCurrent(folder);
        form.N4Click();
        QDir::setCurrent(startFolder);
        auto& viewer = ownedWindow<TextViewer>(&form, "TextViewer");
        EXPECT_TRUE(viewer.isVisible());
        EXPECT_TRUE(viewer.shownText().isEmpty()) << "an earlier report is shown as the new one";
        return viewer.statusText();
    }

    const QString startFolder = QDir::currentPath();
    MessageRecorder recorder;
    TForm1 form;
};

// The spreadsheet writer removes an earlier file of the name when it fails; a PDF and an .xlsx
// are written beside it and leave it as it was.
TEST_F(UnwritablePlaces, ASpreadsheetOrPdfOnAFullFilesystemIsToldOnceAndLeavesNoFile) {
    struct Output {
        const char* fileName;
        void (TForm1::*save)();
        bool keepsEarlierFile;
    };
    const Output outputs[] = {
        {"events.xls", &TForm1::Excell1Click, false},
        {"events.pdf", &TForm1::Pdf1Click, true},
        {"events.xlsx", &TForm1::Xlsx1Click, true},
    };
    struct Case {
        const char* name;
        std::size_t freePages;
        bool earlierFile;
    };
    const Case cases[] = {
        {"no room at all", 0, false},
        {"room for a part of the file", 1, false},
        {"an earlier file of the name", 1, true},
    };
    const std::string earlier = "earlier";
    for (const Output& output : outputs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(output.fileName) + ", " + c.name);
            const auto own = OwnFilesystem::mount(
                c.freePages, OwnFilesystem::Access::Writable, [&](const fs::path& root) {
                    if (c.earlierFile) {
                        writeFile(root / output.fileName, earlier);
                    }
                });
            if (!own) {
                GTEST_SKIP() << "this system allows the test no filesystem of its own";
            }
            recorder.shown.clear();
            recorder.fileNames = {QString::fromStdString((own->path() / output.fileName).string())};
            (form.*output.save)();
            EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Файл не создан")});
            if (c.earlierFile && output.keepsEarlierFile) {
                EXPECT_EQ(own->files(), std::vector<std::string>{output.fileName});
                EXPECT_EQ(contents(own->path() / output.fileName), earlier);
            } else {
                EXPECT_TRUE(own->files().empty()) << own->files().front();
            }
        }
    }
}

TEST_F(UnwritablePlaces, AnXlsxInAReadOnlyFolderIsToldAndLeavesTheEarlierFile) {
    const std::string earlier = "earlier";
    const auto own = OwnFilesystem::mount(
        1, OwnFilesystem::Access::ReadOnly,
        [&](const fs::path& root) { writeFile(root / "events.xlsx", earlier); });
    if (!own) {
        GTEST_SKIP() << "this system allows the test no filesystem of its own";
    }
    recorder.fileNames = {QString::fromStdString((own->path() / "events.xlsx").string())};
    form.Xlsx1Click();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Файл не создан")});
    EXPECT_EQ(own->files(), std::vector<std::string>{"events.xlsx"});
    EXPECT_EQ(contents(own->path() / "events.xlsx"), earlier);
}

TEST_F(UnwritablePlaces, TheTextReportInAFolderThatTakesNoFileIsToldInTheViewer) {
    const QString cannotWrite = QStringLiteral("Не удалось записать файл tmpr.txt");

    // A current folder removed after the program went there: nothing can be created in it.
    {
        QTemporaryDir removed;
        QDir::setCurrent(removed.path());
        ASSERT_TRUE(QDir().rmdir(removed.path()));
        form.N4Click();
        QDir::setCurrent(startFolder);
        const QString said = ownedWindow<TextViewer>(&form, "TextViewer").statusText();
        EXPECT_EQ(said, cannotWrite + QStringLiteral(": текущая папка программы удалена или "
                                                     "недоступна."));
    }

    // A read-only folder, and a full one, each holding an earlier report that must stay.
    const std::string earlier = "earlier report\n";
    const auto keepEarlier = [&](const fs::path& root) { writeFile(root / "tmpr.txt", earlier); };
    for (const auto access : {OwnFilesystem::Access::ReadOnly, OwnFilesystem::Access::Writable}) {
        const auto own = OwnFilesystem::mount(0, access, keepEarlier);
        if (!own) {
            GTEST_SKIP() << "this system allows the test no filesystem of its own";
        }
        const QString folder = QString::fromStdString(own->path().string());
        EXPECT_EQ(viewIn(folder), cannotWrite + QStringLiteral(" в папку %1.").arg(folder));
        EXPECT_EQ(own->files(), std::vector<std::string>{"tmpr.txt"});
        EXPECT_EQ(contents(own->path() / "tmpr.txt"), earlier);
    }
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join(" | ").toStdString();
}

}  // namespace
}  // namespace orv::report
