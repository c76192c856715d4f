#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the window programs answer on their command line before any window exists, so that
// --help and --version work without a display.
namespace orv {

struct ProgramInfo {
    std::string_view name;                // the executable's name, for example "orv_report"
    std::string_view summary;             // one line on what the program does
    std::string_view usage = "[OPTION]";  // what follows the name in the usage line
    std::string_view details = {};        // more lines after the options: commands, filters
    bool typedInWindow = true;            // takes the server and the user in its window
};

// The help or the version text when an argument asks for one (the first that does wins);
// nothing when the windows are to start. Every other argument is left to Qt, which takes its own
// options such as -platform and ignores the rest.
std::optional<std::string> commandLineAnswer(const ProgramInfo& program,
                                             std::span<const std::string_view> arguments);

// For main(): prints the answer on stdout and gives the exit status (1 when it could not be
// written), or nothing when the windows are to start.
std::optional<int> answerCommandLine(const ProgramInfo& program, int argc, char** argv);

// The project's one version number, which the Debian packages carry too.
std::string_view projectVersion();

}  // namespace orv
