#include "command_line.h"
#include "guarded_application.h"

#include "Unit1.h"

int main(int argc, char* argv[]) {
    if (const auto status = orv::answerCommandLine(
            {"orv_report",
             "Builds the reports of a miners' lamp charging station from its database orvbase."},
            argc, argv)) {
        return *status;
    }
    orv::GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName("orv");
    QCoreApplication::setApplicationName("orv_report");
    return orv::RunMainWindow([] { return std::make_unique<orv::report::TForm1>(); });
}
