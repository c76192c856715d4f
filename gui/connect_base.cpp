/*
 * Turns the typed host, user and password into an open MySQL connection, and reports a failure in
 * a message box or, once a connection has opened, in the error window. ConnectWithFields encodes
 * the boxes first and closes the connection when one holds an unsendable character, so no connect
 * is tried with a garbled value. ConnectOrTell turns its failure into a message box, and
 * ConnectBase then checks the client library's own error number.
 */
#include "connect_base.h"

#include <mysql.h>

#include "UnitERR.h"
#include "cp1251_codec.h"
#include "messages.h"
#include "schema.h"

namespace orv {

std::optional<ConnectFailure> ConnectWithFields(const ConnectionFields& fields,
                                                std::string_view database,
                                                MysqlConnection& connection) {
    const auto credentials = readCredentials(fields);
    if (const QString* problem = std::get_if<QString>(&credentials)) {
        connection.close();
        return ConnectFailure{ConnectFailure::Kind::UnsendableText, *problem};
    }
    const Credentials& typed = std::get<Credentials>(credentials);
    if (!connection.connect(typed.host, typed.user, typed.password, database)) {
        // The library's reason arrives in Windows-1251 and is converted here, though
        // ConnectFailureMessage shows only the fixed text for this kind.
        return ConnectFailure{ConnectFailure::Kind::NotConnected,
                              cp1251::toQString(connection.errorText())};
    }
    return std::nullopt;
}

QString ConnectFailureMessage(const ConnectFailure& failure) {
    // Only the encoding failure carries a message meant for the user; a refused connection always
    // shows the fixed text.
    return failure.kind == ConnectFailure::Kind::UnsendableText ? failure.reason
                                                                : QString(kConnectErrorMessage);
}

bool ConnectOrTell(QWidget* window, const ConnectionFields& fields, std::string_view database,
                   MysqlConnection& connection) {
    const std::optional<ConnectFailure> failure = ConnectWithFields(fields, database, connection);
    if (!failure) {
        return true;
    }
    showMessage(window, ConnectFailureMessage(*failure));
    return false;
}

bool ConnectBase(QWidget* window, const ConnectionFields& fields, TFormERR& errors,
                 MysqlConnection& connection) {
    if (!ConnectOrTell(window, fields, schema::kDatabaseName, connection)) {
        return false;
    }
    // The connection class clears its error after a success; ask the client library itself.
    if (const unsigned number = mysql_errno(connection.handle()); number != 0) {
        // The library's text goes straight to ReportError, which does the Windows-1251 conversion
        // itself.
        errors.ReportError(static_cast<int>(number), mysql_error(connection.handle()),
                           kConnectionErrorTag);
        return false;
    }
    return true;
}

}  // namespace orv
