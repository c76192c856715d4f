// Runs GoogleTest cases that drive real windows: they need the programs' application object, and no
// screen, so the offscreen platform stands in when none is chosen.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "guarded_application.h"

int main(int argc, char** argv) {
    // What the programs remember goes to a folder of this run, never to the user's settings.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    orv::GuardedApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
