#include "headless_browser.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace orv::browser {
namespace {

// A page load, a print or a script of the page's may take long on a busy machine; a browser that
// answers nothing for this long is gone.
constexpr int kCommandTimeoutMs = 120'000;
// How long startDriver waits for chromedriver to announce its port before giving up.
constexpr auto kDriverStartTimeout = std::chrono::seconds(30);
// Of chromedriver's output, what is kept to tell why it failed.
constexpr qsizetype kKeptDriverOutput = 16 * 1024;

// Runs the event loop for `time` instead of sleeping, so a service in the same process keeps
// answering between waitUntil's tries.
void runEventsFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

QJsonArray browserArguments() {
    QJsonArray arguments = {"--headless=new", "--disable-gpu", "--hide-scrollbars",
                            "--no-proxy-server", "--window-size=1280,1024"};
    // Chromium's sandbox refuses to run as root, as the tests and CI do.
    if (geteuid() == 0) {
        arguments.append("--no-sandbox");
    }
    return arguments;
}

}  // namespace

HeadlessBrowser::HeadlessBrowser() {
    // Everything goes to this machine's chromedriver, never through a proxy the environment names.
    network_.setProxy(QNetworkProxy::NoProxy);
    driver_.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The temporary files of chromedriver, and of whatever it starts with this environment, go
    // into scratch_, which is removed with this object.
    environment.insert("TMPDIR", scratch_.path());
    driver_.setProcessEnvironment(environment);
    // Only the last 16 KiB are kept: after 20 KiB of output, the first 4 KiB are dropped.
    // startDriver also scans this buffer for the port line.
    QObject::connect(&driver_, &QProcess::readyRead, [this] {
        driverOutput_ += driver_.readAll();
        driverOutput_ = driverOutput_.right(kKeptDriverOutput);
    });
    // A program that dies takes chromedriver with it, instead of leaving it listening.
    driver_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

HeadlessBrowser::~HeadlessBrowser() {
    if (!session_.isEmpty()) {
        // The session is closed through the driver while driverPort_ still names a running
        // chromedriver, before that process is ended.
        command("DELETE", "/session/" + session_);
    }
    if (driver_.state() != QProcess::NotRunning) {
        driver_.terminate();
        // terminate() asks politely; if chromedriver has not exited within 5 s, it is killed.
        if (!driver_.waitForFinished(5000)) {
            driver_.kill();
            driver_.waitForFinished(5000);
        }
    }
}

bool HeadlessBrowser::start() {
    // Both programs are checked before anything starts, so the error names the missing one rather
    // than a vague driver failure.
    for (const char* program : {kChromium, kChromeDriver}) {
        if (!QFileInfo(QString::fromLatin1(program)).isExecutable()) {
            fail(QStringLiteral("%1 is not installed: scripts/setup installs Debian's chromium "
                                "and chromium-driver")
                     .arg(QString::fromLatin1(program)));
            return false;
        }
    }
    // The && means no session is attempted when the driver never announced a port.
    return startDriver() && startSession();
}

bool HeadlessBrowser::startDriver() {
    // Port 0: chromedriver takes a free one and names it.
    driver_.start(QString::fromLatin1(kChromeDriver), {"--port=0"});
    // The port comes from chromedriver's own start line: "started successfully on port 43117"
    // gives driverPort_ 43117.
    static const QRegularExpression started("started successfully on port (\\d+)");
    QDeadlineTimer deadline(kDriverStartTimeout);
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch match = started.match(QString::fromLatin1(driverOutput_));
        if (match.hasMatch()) {
            driverPort_ = static_cast<quint16>(match.captured(1).toUInt());
            return true;
        }
        // A driver that has already exited will print nothing more, so the wait ends at once;
        // fail() then appends what it did print.
        if (driver_.state() == QProcess::NotRunning) {
            break;
        }
        // Waits at most 100 ms a round; the readyRead handler fills driverOutput_ meanwhile.
        driver_.waitForReadyRead(100);
    }
    fail(QStringLiteral("chromedriver did not start"));
    return false;
}

bool HeadlessBrowser::startSession() {
    const QJsonObject options{{"binary", kChromium}, {"args", browserArguments()}};
    const QJsonObject capabilities{{"browserName", "chrome"}, {"goog:chromeOptions", options}};
    const std::optional<QJsonValue> created =
        command("POST", "/session", {{"capabilities", QJsonObject{{"alwaysMatch", capabilities}}}});
    if (!created) {
        return false;
    }
    session_ = created->toObject().value("sessionId").toString();
    if (session_.isEmpty()) {
        fail(QStringLiteral("chromedriver gave no session"));
        return false;
    }
    return true;
}

void HeadlessBrowser::fail(const QString& what) {
    // error_ is replaced, not extended, so it describes only the latest failure.
    error_ = what;
    if (!driverOutput_.isEmpty()) {
        error_ += QStringLiteral("\nchromedriver said:\n") + QString::fromUtf8(driverOutput_);
    }
}

std::optional<QJsonValue> HeadlessBrowser::command(const QByteArray& method, const QString& path,
                                                   const QJsonObject& body) {
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(driverPort_).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setTransferTimeout(kCommandTimeoutMs);
    // Only POST carries a body; GET and DELETE go out with an empty payload.
    const QByteArray payload =
        method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    std::unique_ptr<QNetworkReply> reply(network_.sendCustomRequest(request, method, payload));
    // A nested loop blocks here until the reply finishes. The 120 s transfer timeout turns a
    // silent browser into an error instead of a hang.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    const QJsonValue value = answer.object().value("value");
    // Success needs both no network error and a JSON object. The result is that object's "value",
    // which may be null for commands such as POST /url.
    if (reply->error() == QNetworkReply::NoError && answer.isObject()) {
        return value;
    }
    // WebDriver's errors come as {"error": ..., "message": ...}; without them the connection
    // itself failed.
    const QJsonObject problem = value.toObject();
    // The message looks like "GET /source: <error>: <message>", or it carries the network error
    // text when no WebDriver error came back.
    fail(QString::fromLatin1(method) + " " + path + ": " +
         (problem.contains("error")
              ? problem.value("error").toString() + ": " + problem.value("message").toString()
              : reply->errorString()));
    return std::nullopt;
}

std::optional<QJsonValue> HeadlessBrowser::sessionCommand(const QByteArray& method,
                                                          const QString& path,
                                                          const QJsonObject& body) {
    return command(method, "/session/" + session_ + path, body);
}

bool HeadlessBrowser::open(const QString& url) {
    return sessionCommand("POST", "/url", {{"url", url}}).has_value();
}

std::optional<QString> HeadlessBrowser::currentUrl() {
    const std::optional<QJsonValue> url = sessionCommand("GET", "/url");
    return url ? std::optional(url->toString()) : std::nullopt;
}

std::optional<QString> HeadlessBrowser::pageSource() {
    const std::optional<QJsonValue> source = sessionCommand("GET", "/source");
    return source ? std::optional(source->toString()) : std::nullopt;
}

std::optional<QJsonValue> HeadlessBrowser::run(const QString& script) {
    return sessionCommand("POST", "/execute/sync", {{"script", script}, {"args", QJsonArray()}});
}

bool HeadlessBrowser::waitUntil(const QString& script, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    QJsonValue last;
    while (!deadline.hasExpired()) {
        const std::optional<QJsonValue> outcome = run(script);
        if (!outcome) {
            return false;
        }
        // Only a literal JSON true ends the wait; truthy values such as 1 or "yes" keep it
        // polling.
        if (*outcome == QJsonValue(true)) {
            return true;
        }
        last = *outcome;
        runEventsFor(std::chrono::milliseconds(100));
    }
    // The last result is wrapped in an array so that even null or a bare string prints as JSON,
    // for example [false].
    fail(QStringLiteral("still not true after %1 ms (last %2): %3")
             .arg(timeout.count())
             .arg(QString::fromUtf8(QJsonDocument(QJsonArray{last}).toJson(QJsonDocument::Compact)),
                  script));
    return false;
}

bool HeadlessBrowser::deleteCookies() {
    return sessionCommand("DELETE", "/cookie").has_value();
}

std::optional<QByteArray> HeadlessBrowser::printToPdf() {
    // WebDriver's print sizes are in centimetres: 21 × 29.7 is A4 portrait.
    const QJsonObject a4{{"width", 21.0}, {"height", 29.7}};
    const std::optional<QJsonValue> pdf = sessionCommand("POST", "/print", {{"page", a4}});
    // The PDF arrives as base64 text and is decoded into raw bytes; a failed command gives
    // nothing.
    return pdf ? std::optional(QByteArray::fromBase64(pdf->toString().toLatin1())) : std::nullopt;
}

std::optional<QByteArray> HeadlessBrowser::screenshot() {
    const std::optional<QJsonValue> png = sessionCommand("GET", "/screenshot");
    return png ? std::optional(QByteArray::fromBase64(png->toString().toLatin1())) : std::nullopt;
}

bool HeadlessBrowser::emulateScreen(QSize size, double pixelRatio, bool phone) {
    const QJsonObject metrics{{"width", size.width()},
                              {"height", size.height()},
                              {"deviceScaleFactor", pixelRatio},
                              {"mobile", phone}};
    // A Chrome DevTools command passed through chromedriver's Chromium-specific endpoint; it
    // changes the layout viewport, not the window.
    return sessionCommand("POST", "/goog/cdp/execute",
                          {{"cmd", "Emulation.setDeviceMetricsOverride"}, {"params", metrics}})
        .has_value();
}

}  // namespace orv::browser
