/*
 * Reads sizes and processor times from the /proc files of a process and carries the memory probe's
 * report between the probe and the benchmark. The sizes come from the "status" file: a line is
 * found by its field name and its kB figure is turned into bytes. Processor time comes from the
 * "stat" file, counted from the end of the program's name. RunMemoryProbe starts the probe as a
 * child process, and FormatProbeReport and ParseProbeReport write and read the same "name value"
 * lines between them.
 */
#include "peak_memory.h"

#include <QProcess>
#include <QStringList>

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace orv::bench {
namespace {

// Ten minutes, in milliseconds.
constexpr int kProbeTimeoutMs = 600'000;

// from_chars stops at the first character that is not a digit, so "12345 kB" gives 12345; text
// that starts with no digit leaves the value at 0.
std::uint64_t readNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A size of /proc/PROCESS/status, such as "VmHWM:	   12345 kB", in bytes.
std::uint64_t statusBytes(const std::string& process, std::string_view field) {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The field name includes its colon, so "VmHWM:" matches only that line and not a longer
        // name that starts the same way.
        if (line.starts_with(field)) {
            std::string_view value(line);
            value.remove_prefix(field.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            // The kernel gives kB of 1024 bytes, so 12345 kB becomes 12641280 bytes.
            return readNumber(value) * 1024;
        }
    }
    // A missing file or a missing field both give 0.
    return 0;
}

}  // namespace

std::uint64_t PeakResidentBytes() {
    return statusBytes("self", "VmHWM:");
}

std::uint64_t ResidentBytes(const std::string& process) {
    return statusBytes(process, "VmRSS:");
}

double ProcessorSeconds(const std::string& process) {
    std::ifstream file("/proc/" + process + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), {}};
    // The program's name, in parentheses, may hold blanks; the fields after it do not. utime and
    // stime are the 12th and 13th of them, in clock ticks.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        throw std::runtime_error("cannot read /proc/" + process + "/stat");
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string skipped;
    // The first field after the name is the state, so after eleven are skipped the next two read
    // are utime and stime.
    for (int i = 0; i < 11; ++i) {
        fields >> skipped;
    }
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    if (!(fields >> userTicks >> systemTicks)) {
        throw std::runtime_error("cannot read /proc/" + process + "/stat");
    }
    // For example, 180 user ticks plus 70 system ticks at 100 ticks per second give 2.5 seconds.
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string FormatProbeReport(const ProbeReport& report) {
    std::ostringstream text;
    text << "peak_bytes " << report.peakBytes << "\nrows " << report.rows << "\ntable_text_bytes "
         << report.tableTextBytes << "\n";
    return text.str();
}

ProbeReport ParseProbeReport(std::string_view text) {
    ProbeReport report;
    std::istringstream lines{std::string(text)};
    std::string name;
    std::uint64_t value = 0;
    // Names it does not know are skipped, a field that is never named keeps 0, and reading stops
    // at the first pair that does not parse.
    while (lines >> name >> value) {
        if (name == "peak_bytes") {
            report.peakBytes = value;
        } else if (name == "rows") {
            report.rows = value;
        } else if (name == "table_text_bytes") {
            report.tableTextBytes = value;
        }
    }
    return report;
}

ProbeReport RunMemoryProbe(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    QProcess probe;
    // The probe's error output goes straight to ours, and only its standard output is kept for the
    // report.
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QString::fromStdString(program), list);
    // A timeout, a crash or any exit code other than 0 all throw, so a failed probe never gives a
    // report of zeros.
    if (!probe.waitForFinished(kProbeTimeoutMs) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        throw std::runtime_error("the memory probe " + program + " failed");
    }
    return ParseProbeReport(probe.readAllStandardOutput().toStdString());
}

}  // namespace orv::bench
