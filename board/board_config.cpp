/*
 * Reads the board service's INI file into a BoardServiceConfig line by line and stops at the first
 * fault. Each section and key pair maps to a reader in a fixed table. A reader checks its value
 * and may load a file named relative to the configuration's folder. It reports a problem by
 * throwing Fault, which ReadBoardConfig catches, prefixes with the file and line, and returns as
 * text. After the last line the file must have given key_file, and the TLS certificate and key are
 * checked as a pair.
 */
#include "board_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <functional>
#include <map>

#include "board_rows.h"

namespace orv::board {
namespace {

// Every throw in this file carries one of these. ReadBoardConfig catches them all and turns the
// text into ConfigOutcome's error.
struct Fault {
    QString text;
};

struct Place {
    QString file;
    int line = 0;
    QString at() const { return QStringLiteral("%1:%2: ").arg(file).arg(line); }
};

// Bounds are inclusive: ("3600", 5, 3600) passes and "3601" throws. A leading '+' is refused
// although toInt accepts it, so "+30" fails.
int wholeNumber(const QString& value, int minimum, int maximum, const QString& what) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < minimum || number > maximum || value.startsWith('+')) {
        throw Fault{QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                        .arg(what)
                        .arg(minimum)
                        .arg(maximum)
                        .arg(value)};
    }
    return number;
}

// A file named by a setting: relative to the configuration's own folder.
QByteArray readNamedFile(const QString& configFile, const QString& name, const QString& key) {
    // The TLS readers skip empty values before calling, so only key_file and password_file reach
    // this fault with an empty name.
    if (name.isEmpty()) {
        throw Fault{key + QStringLiteral(" names no file")};
    }
    // A relative name resolves against the configuration's folder, not the working directory.
    // "board.key" in /etc/orv/orv_board.conf reads /etc/orv/board.key.
    const QString path =
        QFileInfo(name).isAbsolute() ? name : QFileInfo(configFile).absoluteDir().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Fault{QStringLiteral("%1: cannot read %2: %3").arg(key, path, file.errorString())};
    }
    return file.readAll();
}

// The first line of a secret file, as `echo secret > file` writes it.
QByteArray firstLine(const QByteArray& contents) {
    // With no newline, indexOf gives -1 and left(-1) returns the whole contents, so a file without
    // a line end still yields its text.
    QByteArray line = contents.left(contents.indexOf('\n'));
    // Drops the carriage return of a Windows line end. Other spaces are kept here, so a password
    // keeps any spaces it has.
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

void readListen(const QString& value, BoardServiceConfig& config) {
    // "address:port", an IPv6 address in brackets.
    static const QRegularExpression form(QStringLiteral(R"(^\[?([^\[\]]+?)\]?:(\d{1,5})$)"));
    const QRegularExpressionMatch match = form.match(value);
    // QHostAddress parses literal addresses only. A name such as "localhost" gives a null address
    // and the fault below.
    const QHostAddress address(match.captured(1));
    const int port = match.captured(2).toInt();
    // The match is tested after its captures are used. A failed match captures empty text, and so
    // also gives a null address. Port 0 matches the pattern but is refused here.
    if (!match.hasMatch() || address.isNull() || port < 1 || port > 65535) {
        throw Fault{
            QStringLiteral("listen must be an address and a port, such as 127.0.0.1:8086 or "
                           "0.0.0.0:8086, not \"%1\"")
                .arg(value)};
    }
    config.listenAddress = address;
    config.listenPort = static_cast<quint16>(port);
}

void readKey(const QString& configFile, const QString& value, BoardServiceConfig& config) {
    const QByteArray key =
        firstLine(readNamedFile(configFile, value, QStringLiteral("key_file"))).trimmed();
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    // Latin-1 maps each byte to one character, so any byte outside the listed ASCII set fails the
    // pattern. The length is counted in bytes against kMinimumKeyLength.
    if (key.size() < kMinimumKeyLength || !allowed.match(QString::fromLatin1(key)).hasMatch()) {
        throw Fault{QStringLiteral("the key in %1 must be at least %2 characters of A-Z, a-z, "
                                   "0-9, '.', '_', '~' and '-'")
                        .arg(value)
                        .arg(kMinimumKeyLength)};
    }
    config.key = key;
}

// One recognised key. Its reader gets the configuration file's path for resolving file names, the
// trimmed value, and the config being filled.
struct Setting {
    const char* section;
    const char* key;
    std::function<void(const QString& file, const QString& value, BoardServiceConfig&)> read;
};

// Built once, on the first call. Lookup is by section and key, so the order here does not matter.
// Keys that are never given keep BoardServiceConfig's defaults.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"database", "host",
         [](const QString&, const QString& value, BoardServiceConfig& config) {
             // Whitespace and ':' are refused, so a port cannot come in through host. It comes
             // from port, and credentials() joins the two.
             if (value.isEmpty() || value.contains(QRegularExpression(QStringLiteral("[\\s:]")))) {
                 throw Fault{QStringLiteral("host must be a host name or address without a "
                                            "port, not \"%1\"")
                                 .arg(value)};
             }
             config.host = value.toStdString();
         }},
        {"database", "port",
         [](const QString&, const QString& value, BoardServiceConfig& config) {
             // 0 is allowed: credentials() then adds no port to the host.
             config.port = static_cast<unsigned>(wholeNumber(value, 0, 65535, "port"));
         }},
        {"database", "user",
         [](const QString&, const QString& value, BoardServiceConfig& config) {
             if (value.isEmpty()) {
                 throw Fault{QStringLiteral("user is empty")};
             }
             config.user = value.toStdString();
         }},
        {"database", "password_file",
         [](const QString& file, const QString& value, BoardServiceConfig& config) {
             // Only the first line is used, and its text is not checked, so an empty password is
             // accepted.
             config.password = firstLine(readNamedFile(file, value, "password_file")).toStdString();
         }},
        {"http", "listen",
         [](const QString&, const QString& value, BoardServiceConfig& config) {
             readListen(value, config);
         }},
        {"http", "key_file", readKey},
        {"http", "tls_certificate",
         [](const QString& file, const QString& value, BoardServiceConfig& config) {
             // An empty value leaves this half unset. checkTls decides afterwards whether the pair
             // is complete.
             if (!value.isEmpty()) {
                 config.tlsCertificate = readNamedFile(file, value, "tls_certificate");
             }
         }},
        {"http", "tls_key",
         [](const QString& file, const QString& value, BoardServiceConfig& config) {
             if (!value.isEmpty()) {
                 config.tlsKey = readNamedFile(file, value, "tls_key");
             }
         }},
        {"board", "refresh_seconds",
         [](const QString&, const QString& value, BoardServiceConfig& config) {
             // Any value from 5 to 3600 seconds; refreshes are taken as whole seconds.
             config.refreshSeconds = wholeNumber(value, 5, 3600, "refresh_seconds");
         }},
        {"board", "shift",
         [](const QString&, const QString& value, BoardServiceConfig& config) {
             // ParseShiftSeconds returns an empty optional for text it rejects, and that becomes
             // the fault.
             const auto shift = report::ParseShiftSeconds(value.toStdString());
             if (!shift) {
                 throw Fault{QStringLiteral("shift must be HH:MM from 00:01 to 23:59, not \"%1\"")
                                 .arg(value)};
             }
             config.shiftSeconds = *shift;
         }},
        {"board", "lookback_hours",
         [](const QString&, const QString& value, BoardServiceConfig& config) {
             // From 1 hour up to 8760 (24 × 365).
             config.lookBackHours = wholeNumber(value, 1, 24 * 365, "lookback_hours");
         }},
    };
    return list;
}

// Certificate and key belong together, and both must read: a service that quietly fell back to
// plain HTTP would send the key and the names in clear.
void checkTls(const BoardServiceConfig& config, const std::map<QString, int>& lines,
              const QString& file) {
    // Neither half given means plain HTTP, and nothing is checked.
    if (config.tlsCertificate.isEmpty() && config.tlsKey.isEmpty()) {
        return;
    }
    // The lines map is keyed by the bare key, and 0 stands in when that key was not seen.
    const auto lineOf = [&](const char* key) {
        const auto found = lines.find(QString::fromLatin1(key));
        return Place{file, found == lines.end() ? 0 : found->second}.at();
    };
    // Names the half that was given when only one was. When both are given it names
    // tls_certificate for faults about TLS as a whole.
    const char* given = config.tlsCertificate.isEmpty() ? "tls_key" : "tls_certificate";
    if (config.tlsCertificate.isEmpty() || config.tlsKey.isEmpty()) {
        throw Fault{lineOf(given) +
                    QStringLiteral("tls_certificate and tls_key go together: give both or none")};
    }
#if QT_CONFIG(ssl)
    if (!QSslSocket::supportsSsl()) {
        throw Fault{lineOf(given) + QStringLiteral("TLS is not available in this build")};
    }
    if (QSslCertificate::fromData(config.tlsCertificate, QSsl::Pem).isEmpty()) {
        throw Fault{lineOf("tls_certificate") +
                    QStringLiteral("no PEM certificate in the file given")};
    }
    // Tries RSA and then EC with no passphrase, so an encrypted key parses as neither and is
    // refused.
    if (QSslKey(config.tlsKey, QSsl::Rsa).isNull() && QSslKey(config.tlsKey, QSsl::Ec).isNull()) {
        throw Fault{lineOf("tls_key") +
                    QStringLiteral("no unencrypted PEM RSA or EC key in the file given")};
    }
#else
    // In a build without SSL, any TLS setting stops the start instead of falling back to plain
    // HTTP.
    throw Fault{lineOf(given) + QStringLiteral("TLS is not available in this build")};
#endif
}

}  // namespace

Credentials BoardServiceConfig::credentials() const {
    // Host "db" with port 3307 gives "db:3307". Port 0 gives "db" alone.
    return {port ? host + ":" + std::to_string(port) : host, user, password};
}

ConfigOutcome ReadBoardConfig(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, QStringLiteral("%1: cannot read: %2").arg(path, file.errorString())};
    }
    BoardServiceConfig config;
    // Keyed by the key without its section. This works because no key name appears in two sections
    // of the table.
    std::map<QString, int> lines;  // "key" (http's TLS ones) -> the line it was given on
    // Holds "section/key" for each setting already read, to refuse a repeat even when its value is
    // the same.
    QSet<QString> given;
    QString section;
    Place place{path, 0};
    try {
        bool keyGiven = false;
        while (!file.atEnd()) {
            // Counts every line, blank and comment ones included, so the numbers in faults match
            // an editor's.
            ++place.line;
            // readLine keeps the line end, and trimmed() removes it together with surrounding
            // spaces.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) {
                continue;
            }
            if (line.startsWith('[')) {
                // "[ http ]" reads as http. A header without its closing ']' becomes an empty
                // section and fails the check below. Section names are case-sensitive.
                section = line.endsWith(']') ? line.mid(1, line.size() - 2).trimmed() : QString();
                if (section != "database" && section != "http" && section != "board") {
                    throw Fault{place.at() +
                                QStringLiteral("unknown section %1: the sections are [database], "
                                               "[http] and [board]")
                                    .arg(line)};
                }
                continue;
            }
            // Splits at the first '=', so a value may itself contain '='.
            const qsizetype equals = line.indexOf('=');
            if (equals < 0) {
                throw Fault{place.at() +
                            QStringLiteral("not a setting (key=value): \"%1\"").arg(line)};
            }
            const QString key = line.left(equals).trimmed();
            const QString value = line.mid(equals + 1).trimmed();
            if (section.isEmpty()) {
                throw Fault{place.at() + QStringLiteral("%1 comes before any section").arg(key)};
            }
            const auto setting = std::find_if(
                settings().begin(), settings().end(),
                [&](const Setting& s) { return section == s.section && key == s.key; });
            if (setting == settings().end()) {
                throw Fault{place.at() +
                            QStringLiteral("unknown key %1 in [%2]").arg(key, section)};
            }
            // Checked after the unknown-key test, so a repeated unknown key is reported as
            // unknown.
            if (given.contains(section + "/" + key)) {
                throw Fault{place.at() +
                            QStringLiteral("%1 in [%2] is given twice").arg(key, section)};
            }
            given.insert(section + "/" + key);
            lines[key] = place.line;
            try {
                // The setting's line is recorded before it is read, though only checkTls uses the
                // recorded lines.
                setting->read(path, value, config);
            } catch (const Fault& fault) {
                // A reader's fault carries no place, so this adds the current line.
                throw Fault{place.at() + fault.text};
            }
            // Reached only when readKey did not throw, so keyGiven means a usable key was read.
            keyGiven = keyGiven || key == "key_file";
        }
        // A read error partway through the file is reported for the file as a whole, without a
        // line.
        if (file.error() != QFileDevice::NoError) {
            throw Fault{path + QStringLiteral(": cannot read: ") + file.errorString()};
        }
        // Without a key every browser on the network would see the names.
        if (!keyGiven) {
            throw Fault{path + QStringLiteral(": [http] key_file is missing: the service needs "
                                              "an access key")};
        }
        // Runs after every line, because the certificate and the key may come on any lines in
        // either order.
        checkTls(config, lines, path);
    } catch (const Fault& fault) {
        return {std::nullopt, fault.text};
    }
    // Success: a config with an empty error.
    return {std::move(config), {}};
}

}  // namespace orv::board
