#include "guarded_application.h"

#include "Unit3.h"

int main(int argc, char* argv[]) {
    orv::GuardedApplication app(argc, argv);
    return orv::RunMainWindow([] { return std::make_unique<orv::patch::TFormNBS>(); });
}
