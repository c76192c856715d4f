#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <optional>

#include "credentials.h"

// The service's settings, read from an INI file of three sections ([database], [http], [board]).
// Every fault names the file and the line, so that whoever edits it on a server finds it at once.
namespace orv::board {

inline constexpr const char* kDefaultConfigFile = "/etc/orv/orv_board.conf";

struct BoardServiceConfig {
    // [database]
    std::string host = "127.0.0.1";
    unsigned port = 0;  // 0: the client library's own (MYSQL_TCP_PORT, else 3306)
    std::string user = "orvboard";
    std::string password;  // read from password_file; never written anywhere
    // [http]
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 listenPort = 8086;
    QByteArray key;             // read from key_file
    QByteArray tlsCertificate;  // PEM, both empty without TLS
    QByteArray tlsKey;
    // Not in the file: how long a connection may stay without a whole request (from its start,
    // or from its last answer) before it is closed. An event stream is not held to it.
    int idleSeconds = 30;
    // [board]
    int refreshSeconds = 30;
    std::int64_t shiftSeconds = 8 * 3600 + 30 * 60;
    int lookBackHours = 24;

    // Where the board's reader connects, "host:port" when a port is given.
    Credentials credentials() const;
    bool tls() const { return !tlsCertificate.isEmpty(); }
};

// A shorter key could be guessed; and the key travels in a URL and a cookie, so it keeps to the
// characters that need no escaping there.
inline constexpr int kMinimumKeyLength = 16;

struct ConfigOutcome {
    std::optional<BoardServiceConfig> config;
    QString error;  // "FILE:LINE: what is wrong", or "FILE: ..." for the file as a whole
};

ConfigOutcome ReadBoardConfig(const QString& path);

}  // namespace orv::board
