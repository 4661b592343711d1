#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <list>
#include <optional>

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
    void request(const QString &url);
    // Forgets everything, in memory and on disk.
    void clear();

    QString fileFor(const QString &url) const;

signals:
    void ready(const QString &url);
    void failed(const QString &url);

private:
    void remember(const QString &url, const QByteArray &bytes);

    QString _dir;
    qsizetype _limit;
    qsizetype _used = 0;
    std::list<QString> _order; // most recent first
    QHash<QString, std::pair<QByteArray, std::list<QString>::iterator>> _memory;
    QSet<QString> _inFlight;
    QNetworkAccessManager *_nam = nullptr;
};
