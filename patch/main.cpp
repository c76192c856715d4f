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
    orv::patch::TFormNBS window;
    window.show();
    return app.exec();
}
