#pragma once

#include <QTemporaryDir>

namespace orv::bench {

// The benchmarks drive the programs' real windows: never on a screen, and never reading or
// changing what the user's own programs remember (the main window its host and user, the board
// its shift). Made before the QApplication and kept for the whole run.
class OffscreenWindows {
  public:
    OffscreenWindows();

  private:
    QTemporaryDir settings_;
};

}  // namespace orv::bench
