/*
 * Starts the upgrade program. It answers command-line requests and exits with their status;
 * otherwise it sets the names the settings store uses and runs the TFormNBS window.
 */
#include "command_line.h"
#include "guarded_application.h"

#include "Unit3.h"

int main(int argc, char* argv[]) {
    if (const auto status = orv::answerCommandLine(
            {"orv_patch",
             "Upgrades a database orvbase of the earlier version to the current tables."},
            argc, argv)) {
        return *status;
    }
    orv::GuardedApplication app(argc, argv);
    app.setOrganizationName("orv");
    app.setApplicationName("orv_patch");
    return orv::RunMainWindow([] { return std::make_unique<orv::patch::TFormNBS>(); });
}
