#pragma once

#include "core/upload/file_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QiniuFileUploader;

// The process-wide queue of bill images: at most two upload at a time. Each
// item is pre-processed into a temporary JPEG, uploaded under a new object
// key with the user's upload token, put into the image cache, and its
// temporary file removed. Every status and progress change of an item is
// reported to each listener (and through itemChanged). UI thread only.
class FileUploadProcessor : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const FileItemPtr &)>;
    using ListenerPtr = std::shared_ptr<const Listener>;

    static constexpr int kMaxRunning = 2;
    static const QString kTokenErrorToast; // "Dovane: upload token error."

    static FileUploadProcessor &instance();
    explicit FileUploadProcessor(QObject *parent = nullptr);
    ~FileUploadProcessor() override;

    // False for an empty list; otherwise queues the items and starts.
    bool addUploadFiles(QList<FileItemPtr> items);
    // A listener is kept once; a null one is ignored.
    void addCallback(ListenerPtr listener);
    void removeCallback(const ListenerPtr &listener);

    // Stops the item: a waiting one fails at once, a running one is
    // aborted and fails. False when the item is not in the queue.
    bool cancel(const FileItemPtr &item);
    // Items still waiting or uploading, in queue order.
    QList<FileItemPtr> pendingItems() const;
    bool hasPending() const { return !_tasks.empty(); }

    // Set right before addUploadFiles to mark the next added items as background.
    bool backgroundNextBatch = false;

signals:
    void itemChanged(FileItemPtr item);

private:
    using UploaderPtr = std::shared_ptr<QiniuFileUploader>;

    QCoro::Task<> scheduleTask();
    QCoro::Task<> runSingleTask(QString token, UploaderPtr uploader);
    QCoro::Task<bool> upload(QString token, UploaderPtr uploader);
    void _callbackStatus(const FileItemPtr &item);
    void _onTaskFinished(const UploaderPtr &uploader, bool success);
    void _deletePickedTempFile(const FileItemPtr &item);
    bool removeTask(const UploaderPtr &uploader);
    void failWaiting(const UploaderPtr &uploader, QString error, QString stage);

    std::vector<UploaderPtr> _tasks;
    QList<ListenerPtr> _listeners;
};

FileUploadProcessor &imageUploadProcessor();

Q_DECLARE_METATYPE(FileItemPtr)
