// orv_board_service_bench: the board service orv_board with many live viewers while the station
// writes. bench/run runs it on the board's three-year station.
//
//   orv_board_service_bench [--host HOST[:PORT]] [--viewers N] [--seconds S]
//                           [--refresh-seconds R] [--live-speed X]
//
// The built orv_board runs as a process of its own, set up through a temporary settings file (a
// user of its own that may only SELECT, a key file, a refresh every R seconds), and orv_gen --live
// writes meanwhile. The viewers are sockets of this process, all on its one event loop, reading
// /events as a browser does. Each refresh's message carries as its id the moment the service took
// the refresh in, by the machine's clock, and its delay runs from then to the message's last byte
// at a viewer. First one viewer watches for a few refreshes, then N viewers for S seconds; for
// each the delays (median, p99), the service's statements per refresh (the server's statistics of
// its user) and its processor time per refresh; and the service's resident memory with N viewers
// against none.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bare_fetch.h"
#include "mysql_connection.h"
#include "peak_memory.h"
#include "ratio_table.h"
#include "schema_indexes.h"
#include "whole_number.h"

namespace orv::bench {
namespace {

constexpr double kDelayTarget = 1.0;  // seconds, p99
constexpr int kSingleViewerRefreshes = 6;
// Viewers connect in groups of this many, each group once the one before has its board, as
// browsers opening the page over a few moments would.
constexpr int kViewersAtOnce = 50;
constexpr auto kLongestStart = std::chrono::minutes(10);  // the service's first full read
constexpr auto kLongestWait = std::chrono::seconds(60);

constexpr const char* kServiceUser = "orv_bench_service";
constexpr const char* kServicePassword = "bench-service-password";
constexpr const char* kKey = "bench-viewers-key-0123456789";

struct ServiceBenchOptions {
    std::string host = "127.0.0.1";  // without a port, MYSQL_TCP_PORT applies
    int viewers = 500;
    int seconds = 90;
    int refreshSeconds = 5;  // the least the service accepts
    // Station time per real time of the live station: an hour of the station a minute, so that
    // a run of a few minutes meets a shift's comings and goings whatever the time of day.
    int liveSpeed = 60;
};

bool readOptions(int argc, char** argv, ServiceBenchOptions& options) {
    struct Number {
        const char* name;
        int least;
        int& value;
    };
    const Number numbers[] = {{"--viewers", 1, options.viewers},
                              {"--seconds", 1, options.seconds},
                              {"--refresh-seconds", 5, options.refreshSeconds},
                              {"--live-speed", 1, options.liveSpeed}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--host") {
            options.host = argv[i + 1];
            continue;
        }
        const auto* number = std::find_if(std::begin(numbers), std::end(numbers),
                                          [&](const Number& n) { return name == n.name; });
        const std::optional<int> value = parseWholeNumber(argv[i + 1]);
        if (number == std::end(numbers) || !value || *value < number->least) {
            return false;
        }
        number->value = *value;
    }
    return argc % 2 == 1;
}

double wallMilliseconds() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The value below which the given fraction of the values lie (nearest rank).
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The machine is shared: how busy it was belongs with the figures.
std::string loadAverages() {
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    return file.readAll().split(' ').mid(0, 3).join(' ').toStdString();
}

quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("no free port for the service");
    }
    return probe.serverPort();
}

// One viewer of /events, reading the stream as a browser's EventSource does: the HTTP head, then
// messages of "id:" and "data:" lines ended by an empty line. Only the start of each line is
// kept, since a board's data line is hundreds of kilobytes long.
class Viewer {
  public:
    // Called for every message complete at the viewer: its place in the stream (0: the board the
    // stream starts with), its id, and when its last byte was read (ms since 1970).
    using MessageTaken = std::function<void(int index, std::optional<qint64> id, double atMs)>;

    Viewer(quint16 port, MessageTaken taken) : taken_(std::move(taken)) {
        QObject::connect(&socket_, &QIODevice::readyRead, [this] { readAvailable(); });
        socket_.connectToHost(QHostAddress::LocalHost, port);
        socket_.write("GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                      "\r\nAccept: text/event-stream\r\nAuthorization: Bearer " + kKey +
                      "\r\n\r\n");
    }

    int messages() const { return messages_; }
    // Why the stream is no stream of the board; empty while it is one.
    const std::string& failure() const { return failure_; }
    std::optional<qint64> lastId() const { return lastId_; }
    qint64 lastMessageBytes() const { return lastMessageBytes_; }
    bool open() const { return socket_.state() == QAbstractSocket::ConnectedState; }

  private:
    static constexpr qsizetype kKeptLine = 64;

    void readAvailable() {
        char buffer[64 * 1024];
        qint64 read = 0;
        while ((read = socket_.read(buffer, sizeof buffer)) > 0) {
            take(QByteArrayView(buffer, read));
        }
    }

    void take(QByteArrayView chunk) {
        while (!chunk.isEmpty()) {
            const auto* end =
                static_cast<const char*>(std::memchr(chunk.data(), '\n', chunk.size()));
            const qsizetype length = end ? end - chunk.data() : chunk.size();
            line_.append(
                chunk.first(std::min(length, std::max<qsizetype>(0, kKeptLine - line_.size()))));
            lineLength_ += length;
            messageBytes_ += length;
            if (!end) {
                return;
            }
            endLine();
            chunk = chunk.sliced(length + 1);
        }
    }

    void endLine() {
        if (line_.endsWith('\r')) {  // the HTTP head's lines
            line_.chop(1);
            --lineLength_;
        }
        if (inHead_) {
            if (!statusSeen_ && !line_.startsWith("HTTP/1.1 200")) {
                failure_ = "the service answered /events with " + line_.toStdString();
                socket_.abort();
                return;
            }
            statusSeen_ = true;
            inHead_ = lineLength_ != 0;
            messageBytes_ = 0;
        } else if (lineLength_ == 0) {
            taken_(messages_++, std::exchange(messageId_, std::nullopt), wallMilliseconds());
            lastMessageBytes_ = messageBytes_;
            messageBytes_ = 0;
        } else if (line_.startsWith("id: ")) {
            messageId_ = line_.mid(4).toLongLong();
            lastId_ = messageId_;
        }
        line_.clear();
        lineLength_ = 0;
    }

    QTcpSocket socket_;
    MessageTaken taken_;
    bool inHead_ = true;
    bool statusSeen_ = false;
    QByteArray line_;  // the start of the line being read
    qsizetype lineLength_ = 0;
    qint64 messageBytes_ = 0;
    std::optional<qint64> messageId_;
    std::optional<qint64> lastId_;
    qint64 lastMessageBytes_ = 0;
    int messages_ = 0;
    std::string failure_;
};

// A program of the project run for the length of the benchmark, its error output passed on.
class ChildProgram {
  public:
    ChildProgram(const QString& program, const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
        if (!process_.waitForStarted()) {
            throw std::runtime_error("cannot start " + program.toStdString());
        }
    }
    ~ChildProgram() { stop(); }

    std::string pid() const { return std::to_string(process_.processId()); }
    bool running() const { return process_.state() == QProcess::Running; }
    // SIGTERM, then what the program wrote on its standard output.
    std::string stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
        return process_.readAllStandardOutput().trimmed().toStdString();
    }

  private:
    QProcess process_;
};

// What the server counts of the service's own user (the user statistics, which userstat turns on),
// and what /proc tells of its process.
struct Sample {
    std::size_t refreshesSeen = 0;
    double statements = 0;
    double processorSeconds = 0;
    std::uint64_t residentBytes = 0;
};

struct PhaseFigures {
    int viewers = 0;
    int refreshes = 0;
    std::vector<double> delaysMs;
    std::size_t missing = 0;  // messages of counted refreshes that never reached a viewer
    int closed = 0;           // viewers whose stream ended
    std::vector<double> statementsPerRefresh;
    double processorSecondsPerRefresh = 0;
    double residentBytes = 0;
    qint64 messageBytes = 0;
};

class ServiceBench {
  public:
    explicit ServiceBench(ServiceBenchOptions options) : options_(std::move(options)) {
        if (!db_.connect(options_.host, "root", "", "orvbase")) {
            throw std::runtime_error("cannot connect to " + options_.host + ": " + db_.errorText());
        }
        ensureIndexes();
        userstatBefore_ = SingleValue(db_, "SELECT @@GLOBAL.userstat");
        mustExecute("SET GLOBAL userstat = 1");
        mustExecute(std::string("DROP USER IF EXISTS ") + serviceAccount());
        mustExecute(std::string("CREATE USER ") + serviceAccount() + " IDENTIFIED BY '" +
                    kServicePassword + "'");
        mustExecute(std::string("GRANT SELECT ON orvbase.* TO ") + serviceAccount());
    }
    ~ServiceBench() {
        viewers_.clear();
        service_.reset();
        live_.reset();
        db_.execute(std::string("DROP USER IF EXISTS ") + serviceAccount());
        db_.execute("SET GLOBAL userstat = " + userstatBefore_);
    }

    std::string Summary() {
        return SingleValue(db_, "SELECT COUNT(*) FROM event") + " events, " +
               SingleValue(db_, "SELECT COUNT(DISTINCT TabNum) FROM event WHERE TabNum <> ''") +
               " lamps";
    }

    void Start() {
        live_.emplace(
            QStringLiteral(ORV_GEN_PROGRAM),
            QStringList{"--live", "--host", QString::fromStdString(options_.host), "--speed",
                        QString::number(options_.liveSpeed), "--writers", "3"});
        port_ = freePort();
        writeSettings();
        service_.emplace(QStringLiteral(ORV_BOARD_PROGRAM),
                         QStringList{"--config", settingsDir_.filePath("orv_board.conf")});
        if (!runUntil([this] { return healthy(); }, kLongestStart)) {
            throw std::runtime_error("the service did not read the board");
        }
    }

    // The service with no viewer, through two refreshes: its memory after the first read.
    double ResidentWithoutViewers() {
        std::vector<double> resident;
        for (int second = 0; second < 2 * options_.refreshSeconds; ++second) {
            runUntil([] { return false; }, std::chrono::seconds(1));
            resident.push_back(static_cast<double>(ResidentBytes(service_->pid())));
        }
        return percentile(resident, 0.5);
    }

    PhaseFigures Watch(int viewers, int refreshes) {
        connectViewers(viewers);
        ++phase_;
        delays_.clear();
        samples_.clear();
        const double start = wallMilliseconds();
        countFrom_ = static_cast<qint64>(start);
        const auto counted = [this] {
            return samples_.empty()
                       ? 0
                       : samples_.back().refreshesSeen - samples_.front().refreshesSeen;
        };
        const auto longest =
            std::chrono::seconds((refreshes + 3) * options_.refreshSeconds) + kLongestWait;
        if (!runUntil([&] { return counted() >= static_cast<std::size_t>(refreshes); }, longest)) {
            throw std::runtime_error("the service stopped refreshing");
        }
        const std::vector<Sample> samples = samples_;
        const std::vector<qint64> ids(
            refreshIds_.begin() + static_cast<std::ptrdiff_t>(samples.front().refreshesSeen),
            refreshIds_.begin() + static_cast<std::ptrdiff_t>(samples.back().refreshesSeen));
        // The last refresh counted may still be on its way to some viewers.
        runUntil([&] { return everyOpenViewerHas(ids.back()); }, kLongestWait);
        return figures(viewers, samples, ids);
    }

    std::string Stop() {
        viewers_.clear();
        service_.reset();
        return live_ ? live_->stop() : std::string();
    }

  private:
    // Runs the event loop until `done`; false when the deadline came first. A failure met while
    // the loop ran ends the benchmark here, outside the loop.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds longest) {
        QDeadlineTimer deadline(longest);
        QTimer heartbeat;  // wakes the loop to look again when nothing else does
        heartbeat.start(100);
        for (;;) {
            if (!failure_.empty()) {
                throw std::runtime_error(failure_);
            }
            for (const auto& [program, name] :
                 {std::pair{&service_, "the service"}, {&live_, "the live station"}}) {
                if (*program && !(*program)->running()) {
                    throw std::runtime_error(std::string(name) + " ended before its time");
                }
            }
            if (done()) {
                return true;
            }
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    std::string serviceAccount() const {
        return std::string("'") + kServiceUser + "'@'" + splitHostAndPort(options_.host).host + "'";
    }

    void mustExecute(const std::string& statement) {
        if (!db_.execute(statement)) {
            throw std::runtime_error(statement + ": " + db_.errorText());
        }
    }

    // The indexes "Создать базу" and "Patch" make, which the board reads through.
    void ensureIndexes() {
        schema::IndexRun run;
        run.failed = [](unsigned, const std::string& text, std::string_view tag) {
            throw std::runtime_error(std::string(tag) + text);
        };
        schema::createMissingIndexes(db_, run);
    }

    void writeSettings() {
        const HostAndPort database = splitHostAndPort(options_.host);
        const QString text =
            QStringLiteral(
                "[database]\nhost=%1\n%2user=%3\npassword_file=password\n"
                "[http]\nlisten=127.0.0.1:%4\nkey_file=key\n"
                "[board]\nrefresh_seconds=%5\n")
                .arg(QString::fromStdString(database.host),
                     database.port ? QStringLiteral("port=%1\n").arg(database.port) : QString(),
                     kServiceUser)
                .arg(port_)
                .arg(options_.refreshSeconds);
        for (const auto& [name, content] : {std::pair{"orv_board.conf", text.toUtf8()},
                                            {"password", QByteArray(kServicePassword) + "\n"},
                                            {"key", QByteArray(kKey) + "\n"}}) {
            QFile file(settingsDir_.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
                throw std::runtime_error("cannot write the service's settings");
            }
        }
    }

    bool healthy() {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port_);
        if (!socket.waitForConnected(1000)) {
            return false;
        }
        socket.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        socket.waitForReadyRead(1000);
        return socket.readLine().startsWith("HTTP/1.1 200");
    }

    void connectViewers(int count) {
        while (static_cast<int>(viewers_.size()) < count) {
            const int group = std::min(kViewersAtOnce, count - static_cast<int>(viewers_.size()));
            for (int i = 0; i < group; ++i) {
                viewers_.push_back(std::make_unique<Viewer>(
                    port_, [this](int index, std::optional<qint64> id, double atMs) {
                        messageTaken(index, id, atMs);
                    }));
            }
            const bool connected = runUntil(
                [this] {
                    return std::all_of(viewers_.begin(), viewers_.end(),
                                       [](const auto& viewer) { return viewer->messages() > 0; });
                },
                kLongestWait);
            if (!connected) {
                for (const auto& viewer : viewers_) {
                    if (!viewer->failure().empty()) {
                        throw std::runtime_error(viewer->failure());
                    }
                }
                throw std::runtime_error("viewers did not get the board");
            }
        }
    }

    void messageTaken(int index, std::optional<qint64> id, double atMs) {
        if (index == 0) {
            return;  // the board a stream starts with: pushed by no refresh
        }
        if (!id) {
            failure_ = "a refresh came without its moment";
            return;
        }
        if (refreshIds_.empty() || *id > refreshIds_.back()) {
            refreshIds_.push_back(*id);
            // Halfway to the next refresh: the last one's statements are done, the next one's
            // not begun, and the sample's own statement holds up no viewer.
            if (*id >= countFrom_) {
                QTimer::singleShot(options_.refreshSeconds * 500,
                                   [this, phase = phase_] { takeSample(phase); });
            }
        }
        if (*id >= countFrom_) {
            delays_[*id].push_back(atMs - static_cast<double>(*id));
        }
    }

    void takeSample(int phase) {
        if (phase != phase_) {
            return;  // of a phase that has ended
        }
        try {
            samples_.push_back(sample());
        } catch (const std::exception& error) {
            failure_ = error.what();
        }
    }

    Sample sample() {
        Sample sample;
        sample.refreshesSeen = refreshIds_.size();
        sample.statements = std::stod(SingleValue(
            db_, std::string("SELECT COALESCE(SUM(SELECT_COMMANDS + UPDATE_COMMANDS + "
                             "OTHER_COMMANDS), 0) FROM information_schema.USER_STATISTICS "
                             "WHERE USER = '") +
                     kServiceUser + "'"));
        sample.processorSeconds = ProcessorSeconds(service_->pid());
        sample.residentBytes = ResidentBytes(service_->pid());
        return sample;
    }

    bool everyOpenViewerHas(qint64 id) const {
        return std::all_of(viewers_.begin(), viewers_.end(), [id](const auto& viewer) {
            return !viewer->open() || viewer->lastId() >= id;
        });
    }

    PhaseFigures figures(int viewers, const std::vector<Sample>& samples,
                         const std::vector<qint64>& ids) {
        PhaseFigures figures;
        figures.viewers = viewers;
        figures.refreshes = static_cast<int>(ids.size());
        for (const qint64 id : ids) {
            const std::vector<double>& delays = delays_[id];
            figures.delaysMs.insert(figures.delaysMs.end(), delays.begin(), delays.end());
            figures.missing += static_cast<std::size_t>(viewers) - delays.size();
        }
        std::vector<double> resident;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const auto refreshes =
                static_cast<double>(samples[i].refreshesSeen - samples[i - 1].refreshesSeen);
            if (refreshes > 0) {
                figures.statementsPerRefresh.push_back(
                    (samples[i].statements - samples[i - 1].statements) / refreshes);
            }
            resident.push_back(static_cast<double>(samples[i].residentBytes));
        }
        figures.processorSecondsPerRefresh =
            (samples.back().processorSeconds - samples.front().processorSeconds) /
            static_cast<double>(ids.size());
        figures.residentBytes = percentile(resident, 0.5);
        figures.closed = static_cast<int>(std::count_if(
            viewers_.begin(), viewers_.end(), [](const auto& viewer) { return !viewer->open(); }));
        figures.messageBytes = viewers_.front()->lastMessageBytes();
        return figures;
    }

    ServiceBenchOptions options_;
    MysqlConnection db_;
    std::string userstatBefore_;
    QTemporaryDir settingsDir_;
    quint16 port_ = 0;
    std::optional<ChildProgram> live_;
    std::optional<ChildProgram> service_;
    std::vector<std::unique_ptr<Viewer>> viewers_;

    std::vector<qint64> refreshIds_;  // every refresh a viewer got, in order
    qint64 countFrom_ = 0;            // refreshes from this moment on count for the phase
    std::map<qint64, std::vector<double>> delays_;  // of each refresh, a delay per viewer
    std::vector<Sample> samples_;
    int phase_ = 0;
    std::string failure_;  // met while the event loop ran
};

std::string statementsText(const PhaseFigures& phase) {
    const std::vector<double>& counts = phase.statementsPerRefresh;
    if (counts.empty()) {
        return "–";
    }
    const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
    std::ostringstream text;
    text << percentile(counts, 0.5) << " (" << *least << "–" << *most << ")";
    return text.str();
}

void printTable(std::ostream& out, double residentWithout, const PhaseFigures& one,
                const PhaseFigures& many) {
    const double p99 = percentile(many.delaysMs, 0.99) / 1000;
    const bool sameStatements =
        percentile(one.statementsPerRefresh, 0.5) == percentile(many.statementsPerRefresh, 0.5);
    const std::string manyName = std::to_string(many.viewers) + " viewers";
    out << "| case | 1 viewer | " << manyName << " | target | met |\n"
        << "|---|---:|---:|---:|---|\n"
        << "| refresh to viewer, median | " << Milliseconds(percentile(one.delaysMs, 0.5) / 1000)
        << " | " << Milliseconds(percentile(many.delaysMs, 0.5) / 1000) << " | | |\n"
        << "| refresh to viewer, p99 | " << Milliseconds(percentile(one.delaysMs, 0.99) / 1000)
        << " | " << Milliseconds(p99) << " | <= " << Milliseconds(kDelayTarget) << " | "
        << (p99 <= kDelayTarget ? "yes" : "**no**") << " |\n"
        << "| database statements per refresh, median (least–most) | " << statementsText(one)
        << " | " << statementsText(many) << " | the same | " << (sameStatements ? "yes" : "**no**")
        << " |\n"
        << "| service processor time per refresh | " << Milliseconds(one.processorSecondsPerRefresh)
        << " | " << Milliseconds(many.processorSecondsPerRefresh) << " | | |\n"
        << "| service resident memory (" << Megabytes(residentWithout) << " with none) | "
        << Megabytes(one.residentBytes) << " | " << Megabytes(many.residentBytes) << " | | |\n"
        << "| service memory per viewer | | "
        << Kilobytes((many.residentBytes - residentWithout) / many.viewers) << " | | |\n";
}

void printCounts(std::ostream& out, const PhaseFigures& phase) {
    out << phase.viewers << (phase.viewers == 1 ? " viewer: " : " viewers: ") << phase.refreshes
        << " refreshes, " << phase.delaysMs.size() << " messages timed, " << phase.missing
        << " missing, " << phase.closed << " streams closed; a board of "
        << Kilobytes(static_cast<double>(phase.messageBytes)) << "\n";
}

}  // namespace
}  // namespace orv::bench

int main(int argc, char** argv) {
    orv::bench::ServiceBenchOptions options;
    if (!orv::bench::readOptions(argc, argv, options)) {
        std::fputs(
            "usage: orv_board_service_bench [--host HOST[:PORT]] [--viewers N] "
            "[--seconds S] [--refresh-seconds R] [--live-speed X]\n",
            stderr);
        return 2;
    }
    QCoreApplication application(argc, argv);
    try {
        orv::bench::ServiceBench bench(options);
        std::cout << "Station: " << bench.Summary() << "; orv_board refreshing every "
                  << options.refreshSeconds << " s, orv_gen --live writing (3 writers, "
                  << options.liveSpeed << "x); load average " << orv::bench::loadAverages()
                  << ".\n\n";
        bench.Start();
        const double without = bench.ResidentWithoutViewers();
        const orv::bench::PhaseFigures one = bench.Watch(1, orv::bench::kSingleViewerRefreshes);
        std::cerr << "bench: one viewer measured\n";
        const orv::bench::PhaseFigures many =
            bench.Watch(options.viewers, std::max(1, options.seconds / options.refreshSeconds));
        const std::string live = bench.Stop();
        orv::bench::printTable(std::cout, without, one, many);
        std::cout << "\n";
        orv::bench::printCounts(std::cout, one);
        orv::bench::printCounts(std::cout, many);
        std::cout << live << "\nLoad average at the end: " << orv::bench::loadAverages() << ".\n";
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orv_board_service_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
