// What the programs do when a handler or their start fails with an exception: tell the user, and
// go on when there is a window to go on with.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

#include "guarded_application.h"
#include "messages.h"

namespace orv {
namespace {

// Throws only on QEvent::User and passes every other event to QObject::event, so only the events
// the tests send fail.
class FailingHandler : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("the handler failed");
        }
        return QObject::event(event);
    }
};

TEST(GuardedApplication, AnExceptionFromAHandlerIsShownAndTheProgramGoesOn) {
    MessageRecorder recorder;
    FailingHandler handler;
    // Two sends: the second message shows the first exception did not stop later events being
    // delivered.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&handler, &event);
    }
    EXPECT_EQ(recorder.texts(), QStringList({"the handler failed", "the handler failed"}));
}

TEST(GuardedApplication, AnExceptionFromBuildingTheWindowsIsShownAndEndsTheProgram) {
    MessageRecorder recorder;
    // The factory throws before any window exists, so there is nothing to go on with and the
    // expected exit code is 1.
    const int exitCode = RunMainWindow(
        []() -> std::unique_ptr<QWidget> { throw std::runtime_error("no window could be built"); });
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(recorder.texts(), QStringList{"no window could be built"});
}

TEST(GuardedApplication, ABuiltWindowIsShownUntilTheLoopEnds) {
    MessageRecorder recorder;
    bool shown = false;
    const int exitCode = RunMainWindow([&shown] {
        auto window = std::make_unique<QWidget>();
        // A zero-delay timer fires only once the event loop runs, so it sees the window after
        // RunMainWindow has shown it, then ends the loop with 7.
        QTimer::singleShot(0, [&shown, w = window.get()] {
            shown = w->isVisible();
            QCoreApplication::exit(7);
        });
        return window;
    });
    EXPECT_EQ(exitCode, 7);
    EXPECT_TRUE(shown);
    // A run with no failure records no messages.
    EXPECT_TRUE(recorder.shown.empty());
}

}  // namespace
}  // namespace orv
