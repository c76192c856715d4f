#pragma once

#include <string>

// The command line every benchmark program takes: the server, the rounds of each case, and
// (where the program offers it) the cases to measure.
namespace orv::bench {

struct RunOptions {
    std::string host = "127.0.0.1";  // without a port, MYSQL_TCP_PORT applies
    int rounds = 5;
    std::string only;     // measure only the cases whose names contain it
    int soakMinutes = 0;  // the board's soak under a live station; none when 0
};

// Reads "--host HOST[:PORT]", "--rounds N" (N at least 1), when `acceptsOnly` "--only TEXT" and,
// when `acceptsSoak`, "--soak MINUTES" into `options`, whose values stay where not given; false
// on anything else.
bool ReadRunOptions(int argc, char** argv, bool acceptsOnly, RunOptions& options,
                    bool acceptsSoak = false);

}  // namespace orv::bench
