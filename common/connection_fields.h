#pragma once

#include <QString>

#include <string>
#include <variant>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The host, user and password boxes that every window with a connection of its own shows.
namespace orv {

inline constexpr const char* kDefaultHost = "127.0.0.1";
inline constexpr const char* kDefaultUser = "root";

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

struct Credentials {
    std::string host;  // Windows-1251, as the client library gets them
    std::string user;
    std::string password;
};

// The typed values, or a message for the user naming the box that holds a character
// Windows-1251 cannot hold (the server would never see what was typed).
std::variant<Credentials, QString> readCredentials(const ConnectionFields& fields);

}  // namespace orv
