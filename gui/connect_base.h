#pragma once

#include <QString>

#include <optional>
#include <string_view>

#include "connection_fields.h"
#include "mysql_connection.h"

class QWidget;

// Connecting with what a window's host, user and password boxes hold.
namespace orv {

class TFormERR;

inline constexpr const char* kConnectErrorMessage = " Error Connect";
inline constexpr std::string_view kConnectionErrorTag = "ConBS ";

struct ConnectFailure {
    enum class Kind { UnsendableText, NotConnected };
    Kind kind;
    // For the user: the box holding a character the server could never receive, or the client
    // library's reason.
    QString reason;
};

// Opens `connection` to `database` (none when empty) with the typed host, user and password,
// closing whatever it held before.
std::optional<ConnectFailure> ConnectWithFields(const ConnectionFields& fields,
                                                std::string_view database,
                                                MysqlConnection& connection);

// What the user is told of a failure: " Error Connect", or which box holds a character that
// cannot be sent.
QString ConnectFailureMessage(const ConnectFailure& failure);

// The same, telling the user when it fails: " Error Connect", or which box holds a character that
// cannot be sent.
bool ConnectOrTell(QWidget* window, const ConnectionFields& fields, std::string_view database,
                   MysqlConnection& connection);

// The connection step of the creation and upgrade commands: ConnectOrTell to orvbase; when the
// opened connection reports an error number it goes to the error window. Either way false; in the
// second case the connection stays open and the caller decides whether to use it.
bool ConnectBase(QWidget* window, const ConnectionFields& fields, TFormERR& errors,
                 MysqlConnection& connection);

}  // namespace orv
