/*
 * Keeps the connection boxes' host and user, and the window's geometry, in a default-constructed
 * QSettings, so each call uses the store that the application's organisation and application names
 * select. The boxes are filled at start and saved after a connect that worked. The geometry is
 * restored once, then saved by an event filter each time the window gets a close event.
 */
#include "remembered_settings.h"

#include <QEvent>
#include <QLineEdit>
#include <QSettings>
#include <QWidget>

#include "connection_fields.h"

namespace orv {
namespace {

const QString kHostKey = QStringLiteral("connection/host");
const QString kUserKey = QStringLiteral("connection/user");
const QString kPlaceKey = QStringLiteral("window/geometry");

void restoreBox(QSettings& settings, const QString& key, QLineEdit* box) {
    if (box && settings.contains(key)) {
        box->setText(settings.value(key).toString());
    }
}

class PlaceKeeper : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            QSettings().setValue(kPlaceKey, static_cast<QWidget*>(watched)->saveGeometry());
        }
        // Returning false lets the close event go on to the window, so saving the geometry never
        // blocks closing.
        return false;
    }
};

}  // namespace

void RestoreConnectionFields(const ConnectionFields& fields) {
    QSettings settings;
    restoreBox(settings, kHostKey, fields.EditHOST);
    restoreBox(settings, kUserKey, fields.EditU);
}

void RememberConnectionFields(const ConnectionFields& fields) {
    QSettings settings;
    settings.setValue(kHostKey, fields.EditHOST->text());
    settings.setValue(kUserKey, fields.EditU->text());
}

void KeepWindowPlace(QWidget& window) {
    const QByteArray place = QSettings().value(kPlaceKey).toByteArray();
    if (!place.isEmpty()) {
        window.restoreGeometry(place);
    }
    window.installEventFilter(new PlaceKeeper(&window));
}

}  // namespace orv
