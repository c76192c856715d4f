#include "guarded_application.h"

#include "Unit1.h"

int main(int argc, char* argv[]) {
    orv::GuardedApplication app(argc, argv);
    app.setOrganizationName("orv");
    app.setApplicationName("orv_admin");
    return orv::RunMainWindow([] { return std::make_unique<orv::admin::TForm1>(); });
}
