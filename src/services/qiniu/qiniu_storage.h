#pragma once

#include "common/json/json.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// Receives the progress of one upload and lets its owner cancel it.
class PutController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void cancel()
    {
        _cancelled = true;
        emit cancelRequested();
    }
    bool isCancelled() const { return _cancelled; }

signals:
    void progress(qint64 sent, qint64 total);
    void cancelRequested();

private:
    bool _cancelled = false;
};

struct PutOptions {
    QString key;
    bool forceBySingle = false;
    int partSize = 4; // megabytes
    int maxPartsRequestNumber = 5;
    QPointer<PutController> controller;
};

struct PutResponse {
    QString key;
    QString hash;
    Json raw;
};

// Why an upload failed. A refused token is its own kind so that whoever
// caches tokens can drop the bad one.
class StorageError : public std::runtime_error {
public:
    enum class Kind { BadToken, FileMissing, Network, Server, Cancelled, BadReply };
    StorageError(Kind kind, QString message, int status = 0)
        : std::runtime_error(message.toStdString())
        , kind(kind)
        , status(status)
        , message(std::move(message))
    {
    }
    Kind kind;
    int status;
    QString message;
};

struct StorageConfig {
    // Upload host of the region; a deployment setting by default.
    QString uploadHost;
    int timeoutMs = 60000;
};

// Client of the object storage's upload protocol: one form POST for a file
// up to one part, otherwise a resumable upload in parts (at most
// `maxPartsRequestNumber` in flight). The upload token authorises each
// upload and is never logged.
class Storage {
public:
    explicit Storage(StorageConfig config);
    ~Storage();

    QCoro::Task<PutResponse> putFile(QString path, QString token, PutOptions options);

    // The bucket named by an upload token's policy ("scope" is "bucket" or
    // "bucket:key"); empty when the token cannot be read.
    static QString bucketOfToken(const QString &token);
    // The policy's "deadline" (Unix seconds); none when it cannot be read.
    static std::optional<qint64> deadlineOfToken(const QString &token);
    static QString encodedKey(const QString &key);

private:
    QCoro::Task<PutResponse> putBySingle(QString path, QString token, PutOptions options, qint64 size);
    QCoro::Task<PutResponse> putByParts(QString path, QString token, PutOptions options, qint64 size);

    StorageConfig _config;
    QNetworkAccessManager *_nam;
};
