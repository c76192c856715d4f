/*
 * Chooses the offscreen Qt platform unless one is already set, and points XDG_CONFIG_HOME at the
 * temporary folder.
 */
#include "offscreen_windows.h"

namespace orv::bench {

OffscreenWindows::OffscreenWindows() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("XDG_CONFIG_HOME", settings_.path().toLocal8Bit());
}

}  // namespace orv::bench
