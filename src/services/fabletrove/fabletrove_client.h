#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;
class QNetworkRequest;

// Failures of the feedback service. The screens show `message` to the user.
class FableTroveException : public std::runtime_error {
public:
    FableTroveException(QString message, std::optional<QString> code = std::nullopt);
    QString message;
    std::optional<QString> code;
    virtual QString toString() const;
};

class FableTroveApiException : public FableTroveException {
public:
    FableTroveApiException(QString message, std::optional<QString> code, std::optional<int> statusCode);
    std::optional<int> statusCode;
    QString toString() const override;
};

class FableTroveConfigException : public FableTroveException {
public:
    using FableTroveException::FableTroveException;
};

class FableTroveAuthException : public FableTroveException {
public:
    using FableTroveException::FableTroveException;
};

struct FableTroveConfig {
    QString baseUrl;
    QString apiKey; // sent with every request
    QString apiSecret; // signs requests, never sent
    QString appMarket;
    bool debug = false;
    int timeout = 120; // seconds
    // Never shows the key or the secret.
    QString toString() const;
};

struct FableTroveUser {
    QString userId;
    QString userName;
    std::optional<QString> userAvatar;
    QString toString() const;
};

// The one client of the feedback service: JSON over HTTPS, signed headers,
// replies in a "code"/"message"/"data" envelope. Operations throw a
// FableTroveException (or the record reader's JsonFormatError).
class FableTroveClient {
public:
    static FableTroveClient &instance();

    void init(FableTroveConfig config, FableTroveUser user);
    const std::optional<FableTroveConfig> &config() const { return _config; }
    const std::optional<FableTroveUser> &user() const { return _user; }

    // Facts of the installed app that go into each client description.
    void setClientInfoSource(std::function<ClientInfo()> source) { _clientInfoSource = std::move(source); }
    ClientInfo clientInfo() const;
    // The signed-in session's token, sent as "X-User-Token" so that a service
    // run by the user's own server knows who asks; unset for any other
    // service, which never sees the token.
    void setSessionTokenSource(std::function<QString()> source) { _sessionToken = std::move(source); }

    static QString getImageThumbnailUrl(
        const QString &url, const QString &style = QStringLiteral("-small480.webp"));

    QCoro::Task<Feedback> getFeedback(QString id);
    QCoro::Task<std::vector<Feedback>> getMyFeedbacks(int page);
    QCoro::Task<std::vector<Feedback>> getFeedbacks(std::optional<QString> keyword, int page);
    QCoro::Task<Feedback> createFeedback(QString content, FeedbackType type, Json customInfo,
        std::optional<std::vector<Attachment>> attachments);
    QCoro::Task<Page<MainCommentWithReplies>> getCommentsFloor(QString feedbackId, int page, QString sort);
    QCoro::Task<Comment> createComment(QString feedbackId, QString content,
        std::vector<Attachment> attachments, std::optional<QString> parentId);
    QCoro::Task<ProjectConfig> getProjectConfig();
    QCoro::Task<FaqListResponse> getFaqList(QString version);
    QCoro::Task<QString> uploadPublicFile(QString filePath);

    static constexpr qint64 kMaxUploadBytes = 41943040;

    // Exposed for tests: the signature and the signed JSON text.
    static QString signedJson(const Json &params);
    static QString sign(const QString &method, const QString &path, const QString &timestamp,
        const Json &params, const QString &secret);
    // Percent-encoding of a URI component.
    static QByteArray encodeComponent(const QString &text);
    // The name an uploaded file is sent under.
    static QString uploadFileName(const QString &path, qint64 nowMs);

    // Tests start from scratch.
    void resetForTest();

private:
    FableTroveClient() = default;
    QNetworkAccessManager *http();
    QList<QPair<QByteArray, QByteArray>> headers(
        const QString &method, const QString &path, const Json &params, bool multipart) const;
    QCoro::Task<Json> get(QString path, QList<QPair<QString, QString>> query);
    QCoro::Task<Json> postJson(QString path, Json body);
    QCoro::Task<Json> finish(class QNetworkReply *reply);

    std::optional<FableTroveConfig> _config;
    std::optional<FableTroveUser> _user;
    QNetworkAccessManager *_http = nullptr;
    std::function<ClientInfo()> _clientInfoSource;
    std::function<QString()> _sessionToken;
};

// A call's value, or the text of the failure that ended it: screens and lists
// show failures rather than catch them.
template<class T> struct FableTroveOutcome {
    std::optional<T> value;
    QString failure;
};

template<class T> QCoro::Task<FableTroveOutcome<T>> fableTroveOutcome(QCoro::Task<T> call)
{
    FableTroveOutcome<T> out;
    try {
        out.value = co_await std::move(call);
    } catch (const FableTroveException &e) {
        out.failure = e.message;
    } catch (const std::exception &e) {
        out.failure = QString::fromUtf8(e.what());
    }
    co_return out;
}
