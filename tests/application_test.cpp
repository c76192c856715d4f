// What the programs do when a handler fails with an exception: tell the user and go on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <stdexcept>

#include "messages.h"

namespace orv {
namespace {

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
    for (int attempt = 0; attempt < 2; ++attempt) {
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&handler, &event);
    }
    EXPECT_EQ(recorder.texts(), QStringList({"the handler failed", "the handler failed"}));
}

}  // namespace
}  // namespace orv
