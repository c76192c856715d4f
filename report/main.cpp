/*
 * Runs the "export" command when it is the first argument. Otherwise the command line is first
 * offered to answerCommandLine, whose help text lists export, and only then is the Qt application
 * built and the main report window run.
 */
#include <cstring>

#include "command_line.h"
#include "guarded_application.h"
#include "report_export.h"

#include "Unit1.h"

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "export") == 0) {
        // Shifting by one makes "export" the command's argv[0].
        return orv::report::RunExportCommand(argc - 1, argv + 1);
    }
    const std::string exportHelp = "Commands:\n  export " +
                                   orv::report::ExportSynopsis().toStdString() + "\n" +
                                   orv::report::ExportOptionsHelp().toStdString();
    if (const auto status = orv::answerCommandLine(
            {"orv_report",
             "Builds the reports of a miners' lamp charging station from its database orvbase.",
             "[OPTION]", exportHelp},
            argc, argv)) {
        // A returned status ends the program before any application object exists.
        return *status;
    }
    orv::GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName("orv");
    QCoreApplication::setApplicationName("orv_report");
    return orv::RunMainWindow([] { return std::make_unique<orv::report::TForm1>(); });
}
