/*
 * A command-line answer, such as a status, ends the program before the application exists;
 * otherwise main names the application and runs the main window that the factory builds.
 */
#include "command_line.h"
#include "guarded_application.h"

#include "Unit1.h"

int main(int argc, char* argv[]) {
    if (const auto status = orv::answerCommandLine(
            {"orv_admin",
             "Creates the charging station's database orvbase and keeps its employee register."},
            argc, argv)) {
        return *status;
    }
    orv::GuardedApplication app(argc, argv);
    app.setOrganizationName("orv");
    app.setApplicationName("orv_admin");
    return orv::RunMainWindow([] { return std::make_unique<orv::admin::TForm1>(); });
}
