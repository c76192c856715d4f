// The window programs' command line: --help and --version answer before any window exists,
// and every other argument is left to Qt as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

namespace orv {
namespace {

// A fixed name and purpose, so the help and version texts can be checked against known strings.
const ProgramInfo kProgram{"orv_test", "Does one thing well."};

enum class Answer { Windows, Help, Version };

// No answer means the windows open; a text starting "Usage: " counts as help, and any other text
// counts as the version, so this split relies on only help starting that way.
Answer kindOf(const std::optional<std::string>& text) {
    if (!text) {
        return Answer::Windows;
    }
    return text->starts_with("Usage: ") ? Answer::Help : Answer::Version;
}

TEST(CommandLine, AnswersHelpAndVersionAndLeavesTheRestToQt) {
    struct Case {
        std::vector<std::string_view> arguments;
        Answer expected;
    };
    // Only exact option spellings answer, and the first of --help and --version wins;
    // "--help=yes", "-version", "help" and "" open windows, and Qt's "-platform offscreen" passes
    // through untouched.
    const Case cases[] = {
        {{}, Answer::Windows},
        {{"--help"}, Answer::Help},
        {{"-h"}, Answer::Help},
        {{"--version"}, Answer::Version},
        {{"-platform", "offscreen", "--version"}, Answer::Version},
        {{"--version", "--help"}, Answer::Version},
        {{"--help", "--version"}, Answer::Help},
        {{"-platform", "offscreen"}, Answer::Windows},
        {{"--verbose"}, Answer::Windows},
        {{"--help=yes"}, Answer::Windows},
        {{"-version"}, Answer::Windows},
        {{"help"}, Answer::Windows},
        {{""}, Answer::Windows},
    };
    for (const Case& c : cases) {
        // Each argument is quoted in the failure message, so an empty argument shows as '' rather
        // than vanishing.
        std::string shown;
        for (std::string_view argument : c.arguments) {
            shown += " '" + std::string(argument) + "'";
        }
        EXPECT_EQ(kindOf(commandLineAnswer(kProgram, c.arguments)), c.expected) << shown;
    }
}

TEST(CommandLine, VersionIsTheProgramNameAndTheProjectVersion) {
    const std::vector<std::string_view> arguments{"--version"};
    EXPECT_EQ(commandLineAnswer(kProgram, arguments),
              "orv_test " + std::string(projectVersion()) + "\n");
    // Three dot-separated numbers, as in CMakeLists.txt and debian/changelog.
    const std::string version(projectVersion());
    // Two dots and nothing but digits and dots: "1.4.2" passes, while "1.4" or "1.4.2-rc" fail.
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
}

TEST(CommandLine, HelpNamesTheProgramItsPurposeAndBothOptions) {
    const std::vector<std::string_view> arguments{"--help"};
    const std::string help = commandLineAnswer(kProgram, arguments).value_or("");
    // Given only a name and purpose, the usage line shows the generic "[OPTION]".
    EXPECT_TRUE(help.starts_with("Usage: orv_test [OPTION]\nDoes one thing well.\n")) << help;
    EXPECT_NE(help.find("--help"), std::string::npos) << help;
    EXPECT_NE(help.find("--version"), std::string::npos) << help;
    EXPECT_TRUE(help.ends_with("\n")) << help;
}

// A command without windows: its own usage line and details, and nothing of windows or Qt.
TEST(CommandLine, HelpOfACommandWithoutWindowsGivesItsUsageAndDetails) {
    // With a usage tail, details text and the last field false, the help must mention neither
    // windows nor -platform.
    const ProgramInfo command{"orv_test run", "Runs it.", "THING -o FILE", "Things: a, b.\n",
                              false};
    // --help still answers when it follows an operand.
    const std::vector<std::string_view> arguments{"THING", "--help"};
    const std::string help = commandLineAnswer(command, arguments).value_or("");
    EXPECT_TRUE(help.starts_with("Usage: orv_test run THING -o FILE\nRuns it.\n")) << help;
    // The details text closes the help, after a line break.
    EXPECT_TRUE(help.ends_with("\nThings: a, b.\n")) << help;
    EXPECT_EQ(help.find("window"), std::string::npos) << help;
    EXPECT_EQ(help.find("-platform"), std::string::npos) << help;
}

}  // namespace
}  // namespace orv
