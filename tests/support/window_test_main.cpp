// Runs GoogleTest cases that drive real windows: they need the programs' application object, and no
// screen, so the offscreen platform stands in when none is chosen.
#include <gtest/gtest.h>

#include "guarded_application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    orv::GuardedApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
