/*
 * Parses the benchmark command line as name-and-value pairs into the caller's RunOptions, failing
 * on any name it does not know or was not allowed, and on any count below 1. A failure can leave
 * the options written so far already changed.
 */
#include "run_options.h"

#include <optional>
#include <string_view>

#include "whole_number.h"

namespace orv::bench {

bool ReadRunOptions(int argc, char** argv, bool acceptsOnly, RunOptions& options,
                    bool acceptsSoak) {
    // Steps over two arguments at a time. A last name with no value after it ends the loop and is
    // caught by the parity check below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view value = argv[i + 1];
        if (name == "--host") {
            options.host = value;
        } else if (name == "--rounds") {
            const std::optional<int> rounds = parseWholeNumber(value);
            if (!rounds || *rounds < 1) {
                return false;
            }
            options.rounds = *rounds;
        } else if (name == "--only" && acceptsOnly) {
            options.only = value;
        } else if (name == "--soak" && acceptsSoak) {
            const std::optional<int> minutes = parseWholeNumber(value);
            if (!minutes || *minutes < 1) {
                return false;
            }
            options.soakMinutes = *minutes;
        } else {
            return false;
        }
    }
    // An odd argc means every name had its value. "prog --rounds 3" has argc 3 and passes; "prog
    // --rounds" has argc 2 and fails.
    return argc % 2 == 1;
}

}  // namespace orv::bench
