#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <coroutine>
#include <list>
#include <optional>
#include <vector>

class QNetworkAccessManager;

// Downloaded icons and pictures, kept in memory (bounded) and on disk in the
// temporary directory's "libCachedImageData", so list rows that show the same
// icon download it once. Callers ask with `cached`, start a download with
// `request` and repaint when `ready` names their url.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache &instance();
    explicit NetworkImageCache(
        QString directory, qsizetype memoryLimitBytes = 32 * 1024 * 1024, QObject *parent = nullptr);
    ~NetworkImageCache() override;

    static QString defaultDirectory();
    // Only http and https addresses are fetched.
    static bool isFetchable(const QString &url);

    // The image's bytes when they are in memory or on disk.
    std::optional<QByteArray> cached(const QString &url);
    // Starts one download per url; repeated calls while it runs do nothing.
    // After a failed download the address waits before it is asked for
    // again (15 s, doubling to 10 min), so rows painted again and again
    // while offline do not ask each time; `fetch` asks at once.
    void request(const QString &url);
    // Forgets everything, in memory and on disk.
    void clear();
    // Cached bytes, else the download's result; none when it fails or the
    // address is not fetchable.
    QCoro::Task<std::optional<QByteArray>> fetch(QString url);
    // Puts bytes under an address in memory and on disk, so a later display
    // of it needs no download (a picture just uploaded from a local file).
    void store(const QString &url, const QByteArray &bytes);
    // Drops the address's file on disk; the memory copy stays until `evict`.
    void removeFile(const QString &url);
    // Drops the address's memory copy.
    void evict(const QString &url);

    // Why the last download of an address failed: the HTTP status (0 when
    // the failure was not an HTTP answer) and the reply's message.
    struct LoadError {
        int httpStatus = 0;
        QString message;
    };
    std::optional<LoadError> lastError(const QString &url) const;

    QString fileFor(const QString &url) const;

signals:
    void ready(const QString &url);
    void failed(const QString &url);
    // Bytes received so far; total is -1 while the size is unknown.
    void progress(const QString &url, qint64 received, qint64 total);
    // After `ready` or `failed` of the address.
    void settled(const QString &url);

private:
    class SettledWait;
    void start(const QString &url);
    void send(const QString &url);
    void remember(const QString &url, const QByteArray &bytes);
    void wakeWaiters(const QString &url);

    QString _dir;
    qsizetype _limit;
    qsizetype _used = 0;
    std::list<QString> _order; // most recent first
    QHash<QString, std::pair<QByteArray, std::list<QString>::iterator>> _memory;
    QSet<QString> _inFlight;
    // Coroutines in `fetch` waiting for an address's download to settle. They
    // are woken from here rather than through a signal wait: a queued signal
    // wait heard twice (two downloads settling together) resumes a finished
    // coroutine.
    QHash<QString, std::vector<std::coroutine_handle<>>> _waiters;
    QHash<QString, LoadError> _errors;
    struct Backoff {
        qint64 notBeforeMs = 0;
        qint64 delayMs = 0;
    };
    QHash<QString, Backoff> _backoff;
    QNetworkAccessManager *_nam = nullptr;
};
