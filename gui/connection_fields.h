#pragma once

#include <QString>

#include <variant>

#include "credentials.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The host, user and password boxes that every window with a connection of its own shows.
namespace orv {

struct ConnectionFields {
    QLabel* Label3 = nullptr;
    QLineEdit* EditHOST = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditU = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditP = nullptr;
};

enum class PasswordEcho { Masked, Plain };

// Adds the three labelled boxes to `layout`, one row each from `firstRow` on.
ConnectionFields addConnectionFields(QWidget* parent, QGridLayout* layout, int firstRow,
                                     PasswordEcho echo);

// The typed values, or a message for the user naming the box that holds a character
// Windows-1251 cannot hold (the server would never see what was typed).
std::variant<Credentials, QString> readCredentials(const ConnectionFields& fields);

}  // namespace orv
