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
    orv::report::TForm1 window;
    window.show();
    return app.exec();
}
