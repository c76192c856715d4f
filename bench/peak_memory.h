#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Memory and processor time of a process as /proc tells them (of this process, or of another one
// by its id), and the small protocol between the memory probe and the benchmark that starts it.
namespace orv::bench {

// The most resident memory this process has had (VmHWM), in bytes; 0 where it cannot be read.
std::uint64_t PeakResidentBytes();

// The resident memory of a process now (VmRSS), in bytes; 0 where it cannot be read.
std::uint64_t ResidentBytes(const std::string& process = "self");

// The processor time a process has taken so far, in user and system mode, in seconds; throws
// std::runtime_error where it cannot be read.
double ProcessorSeconds(const std::string& process);

// What the probe reports, one "name value" line per field.
struct ProbeReport {
    std::uint64_t peakBytes = 0;
    std::uint64_t rows = 0;
    std::uint64_t tableTextBytes = 0;  // the texts of the built table: captions and sub-items
};
std::string FormatProbeReport(const ProbeReport& report);
ProbeReport ParseProbeReport(std::string_view text);

// Starts the probe with `arguments`, waits for it and reads its report; throws
// std::runtime_error when it does not end well.
ProbeReport RunMemoryProbe(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace orv::bench
