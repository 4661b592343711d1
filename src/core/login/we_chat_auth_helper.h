#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One WeChat authorisation per page that needs one: through the WeChat kit
// when it is installed, otherwise through WeChat's QR sign-in page shown in
// the in-app web page. A code is handed on only with the state made for the
// authorisation under way; anything else ends in the error callback.
class WeChatAuthHelper {
public:
    using SuccessCallback = std::function<void(const QString &code, bool webAuth)>;
    using ErrorCallback = std::function<void()>;
    // Shows the QR page and waits: [code, state] when the redirect was
    // caught, none when the page was closed.
    using QrPageRunner = std::function<QCoro::Task<std::optional<QStringList>>(QString url, QString title)>;

    WeChatAuthHelper();
    ~WeChatAuthHelper();
    WeChatAuthHelper(const WeChatAuthHelper &) = delete;
    WeChatAuthHelper &operator=(const WeChatAuthHelper &) = delete;

    void init(SuccessCallback onSuccess, ErrorCallback errorCallback = {});
    QCoro::Task<> startAuth();
    void onWebAuthCallback(const std::optional<QString> &code, const std::optional<QString> &state);
    bool isWeChatInstalled() const;
    void dispose();

    const std::optional<QString> &currentState() const { return _state; }
    // The page that shows the QR sign-in; the process-wide one by default.
    void setQrPageRunner(QrPageRunner runner) { _runner = std::move(runner); }
    static void setDefaultQrPageRunner(QrPageRunner runner);

    // A new state: a version-4 UUID as 32 lower-case hexadecimal digits.
    static QString newState();
    static QString qrConnectUrl(const QString &state);
    // The address the QR page redirects to once WeChat has the user's consent.
    static QString redirectPage();
    // [code, state] when `url` starts with the redirect page and carries
    // both, non-empty; none otherwise.
    static std::optional<QStringList> redirectResult(const QString &url);

private:
    void onKitResponse(int errorCode, const QString &code, const QString &state);

    SuccessCallback _onSuccess;
    ErrorCallback _onError;
    std::optional<QString> _state;
    QrPageRunner _runner;
    bool _subscribed = false;
    // Gone with the helper: a QR page still open reports to nobody.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
