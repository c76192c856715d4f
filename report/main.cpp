#include "guarded_application.h"

#include "Unit1.h"

int main(int argc, char* argv[]) {
    orv::GuardedApplication app(argc, argv);
    app.setOrganizationName("orv");
    app.setApplicationName("orv_report");
    orv::report::TForm1 window;
    window.show();
    return app.exec();
}
