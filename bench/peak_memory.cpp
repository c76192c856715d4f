#include "peak_memory.h"

#include <QProcess>
#include <QStringList>

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orv::bench {
namespace {

constexpr std::string_view kPeakField = "VmHWM:";
constexpr int kProbeTimeoutMs = 600'000;

std::uint64_t readNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::uint64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(kPeakField)) {
            // "VmHWM:	   12345 kB"
            std::string_view value(line);
            value.remove_prefix(kPeakField.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            return readNumber(value) * 1024;
        }
    }
    return 0;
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
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QString::fromStdString(program), list);
    if (!probe.waitForFinished(kProbeTimeoutMs) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        throw std::runtime_error("the memory probe " + program + " failed");
    }
    return ParseProbeReport(probe.readAllStandardOutput().toStdString());
}

}  // namespace orv::bench
