#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

// Debian's headless Chromium, driven through its chromedriver over the WebDriver protocol (HTTP
// and JSON), for the tests of the board's page and the README's pictures of it. Every command
// waits for its answer while the caller's event loop runs, so that a service in the same process
// goes on answering the browser meanwhile.
namespace orv::browser {

inline constexpr const char* kChromium = "/usr/bin/chromium";
inline constexpr const char* kChromeDriver = "/usr/bin/chromedriver";

class HeadlessBrowser {
  public:
    HeadlessBrowser();
    // Ends the browser, then chromedriver.
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Starts chromedriver and a browser; false when either cannot be had, error() says why.
    bool start();
    // Why the last command failed, with what chromedriver or the browser said.
    const QString& error() const { return error_; }

    // Opens an address and waits for the page to load.
    bool open(const QString& url);
    std::optional<QString> currentUrl();
    // The page's source as the browser received it.
    std::optional<QString> pageSource();
    // Runs a script in the page; what its `return` gives, as JSON.
    std::optional<QJsonValue> run(const QString& script);
    // Runs a script every 100 ms until it returns true; false when it never did within `timeout`
    // or failed.
    bool waitUntil(const QString& script, std::chrono::milliseconds timeout);
    bool deleteCookies();
    // The page as the browser prints it on A4, as a PDF file's bytes.
    std::optional<QByteArray> printToPdf();
    // What the screen shows of the page, as a PNG file's bytes.
    std::optional<QByteArray> screenshot();
    // The screen the page is laid out for: its size in CSS pixels, the device pixels in each,
    // and whether it is a phone's (whose browser honours the page's viewport tag).
    bool emulateScreen(QSize size, double pixelRatio, bool phone);

  private:
    std::optional<QJsonValue> command(const QByteArray& method, const QString& path,
                                      const QJsonObject& body = {});
    std::optional<QJsonValue> sessionCommand(const QByteArray& method, const QString& path,
                                             const QJsonObject& body = {});
    bool startDriver();
    bool startSession();
    void fail(const QString& what);

    // Chromium's profile and scratch folders: the browser leaves them behind when it is ended,
    // so they go into a folder of our own that goes with us.
    QTemporaryDir scratch_;
    QProcess driver_;
    QByteArray driverOutput_;
    quint16 driverPort_ = 0;
    QNetworkAccessManager network_;
    QString session_;
    QString error_;
};

}  // namespace orv::browser
