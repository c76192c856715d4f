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
    orv::admin::TForm1 window;
    window.show();
    return app.exec();
}
