#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Peak memory of a process, read by the process itself from /proc/self/status, and the small
// protocol between the memory probe and the benchmark that starts it.
namespace orv::bench {

// The most resident memory this process has had (VmHWM), in bytes; 0 where it cannot be read.
std::uint64_t PeakResidentBytes();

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
