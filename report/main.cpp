#include "guarded_application.h"

#include "Unit1.h"

int main(int argc, char* argv[]) {
    orv::GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName("orv");
    QCoreApplication::setApplicationName("orv_report");
    return orv::RunMainWindow([] { return std::make_unique<orv::report::TForm1>(); });
}
