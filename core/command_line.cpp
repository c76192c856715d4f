/*
 * Answers --help, -h and --version from the program's ProgramInfo before any window exists:
 * commandLineAnswer builds the text, and answerCommandLine skips argv[0], prints the text on
 * stdout and turns the outcome into an exit status.
 */
#include "command_line.h"

#include <cstdio>
#include <vector>

namespace orv {
namespace {

std::string helpText(const ProgramInfo& program) {
    std::string text = "Usage: " + std::string(program.name) + " " + std::string(program.usage) +
                       "\n" + std::string(program.summary) + "\n";
    // Both window-only lines appear only when the program takes the server and the user in its
    // window.
    if (program.typedInWindow) {
        text += "The server, user name and password are typed into the program's window.\n";
    }
    text +=
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n";
    if (!program.details.empty()) {
        text += "\n" + std::string(program.details);
    }
    if (program.typedInWindow) {
        text += "\nQt's own options, such as -platform offscreen, are accepted as well.\n";
    }
    return text;
}

std::string versionText(const ProgramInfo& program) {
    return std::string(program.name) + " " + std::string(projectVersion()) + "\n";
}

}  // namespace

std::string_view projectVersion() {
    // Defined for this file alone from the version in CMakeLists.txt.
    return ORV_VERSION;
}

std::optional<std::string> commandLineAnswer(const ProgramInfo& program,
                                             std::span<const std::string_view> arguments) {
    // The first argument that asks wins: with --version --help the version is printed.
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            return helpText(program);
        }
        if (argument == "--version") {
            return versionText(program);
        }
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(const ProgramInfo& program, int argc, char** argv) {
    // argv[0] is the program's own name and is skipped; with argc 0 the list is empty.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::optional<std::string> answer = commandLineAnswer(program, arguments);
    if (!answer) {
        return std::nullopt;
    }
    // A full disk or a closed pipe must not pass for a shown answer.
    if (std::fputs(answer->c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write to standard output\n",
                     std::string(program.name).c_str());
        // Status 1 on a failed write, 0 after a full answer; nullopt above lets the windows start.
        return 1;
    }
    return 0;
}

}  // namespace orv
