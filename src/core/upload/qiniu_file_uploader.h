#pragma once

#include "core/upload/file_item.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class PutController;

// Sends one item's file. Holds the item from queuing until its task ends.
class AbsFileUploader {
public:
    using Progress = std::function<void(const FileItemPtr &, double)>;

    explicit AbsFileUploader(FileItemPtr item)
        : item(std::move(item))
    {
    }
    virtual ~AbsFileUploader() = default;

    // True when the file was stored. Upload errors give false; a missing
    // key or path throws.
    virtual QCoro::Task<bool> startUpload(QString token, Progress progress) = 0;
    // Stops the upload: one not yet started gives false at once, a running
    // one is aborted.
    virtual void cancel() = 0;

    FileItemPtr item;
};

// Uploads to the object storage with a client per token (at most 4 kept).
// Progress, status changes and errors go to the item's step log and trace;
// a failure also leaves a user-log entry.
class QiniuFileUploader : public AbsFileUploader {
public:
    using AbsFileUploader::AbsFileUploader;

    QCoro::Task<bool> startUpload(QString token, Progress progress) override;
    void cancel() override;

    bool cancelled() const { return _cancelled; }
    // The last upload failed because the storage refused its token.
    bool tokenRefused() const { return _tokenRefused; }
    std::optional<QString> errorText() const { return _error; }

    static constexpr int kMaxClients = 4;
    static int clientCount();
    static bool hasClientFor(const QString &token);
    static void clearClientsForTest();

private:
    bool _cancelled = false;
    bool _tokenRefused = false;
    std::optional<QString> _error;
    QPointer<PutController> _controller;
};
