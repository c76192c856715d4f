#pragma once

#include <QString>
#include <QWidget>

// Finds the controls of one window by their names. Windows own other windows (the report
// windows belong to the main window), and names repeat between them ("Edit1"), so the search
// never enters another window.
namespace orv {

template <typename Control>
Control* findControl(QObject* root, const QString& name) {
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isWindow()) {
            continue;
        }
        if (child->objectName() == name) {
            if (auto* control = qobject_cast<Control*>(child)) {
                return control;
            }
        }
        if (Control* found = findControl<Control>(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// A control that must exist: a missing one fails the test with its name.
template <typename Control>
Control& control(QObject* root, const char* name) {
    Control* found = findControl<Control>(root, name);
    if (!found) {
        qFatal("no control %s of the expected kind in %s", name, qPrintable(root->objectName()));
    }
    return *found;
}

// A window owned by another, found by its name.
template <typename Window>
Window& ownedWindow(QObject* owner, const char* name) {
    Window* found = owner->findChild<Window*>(name, Qt::FindDirectChildrenOnly);
    if (!found) {
        qFatal("no window %s in %s", name, qPrintable(owner->objectName()));
    }
    return *found;
}

}  // namespace orv
