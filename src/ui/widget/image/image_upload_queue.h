#pragma once

#include "core/upload/file_item.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One line of an upload's step log.
struct UploadLogStep {
    qint64 timeMs = 0;
    QString text;
};

// What the image panel needs of the process-wide upload queue: hand it new
// items, hear of every status and progress change of an item, and read an
// item's step log while it uploads. The running app reaches the upload
// processor through it; tests put in a queue they drive themselves.
class ImageUploadQueue {
public:
    using Listener = std::function<void(const FileItemPtr &)>;

    virtual ~ImageUploadQueue() = default;
    // False for an empty list; otherwise the items are queued.
    virtual bool addUploadFiles(QList<FileItemPtr> items) = 0;
    // A handle for removeCallback.
    virtual int addCallback(Listener listener) = 0;
    virtual void removeCallback(int handle) = 0;
    // Stops a waiting or running upload (it fails); false when the item is
    // not in the queue.
    virtual bool cancel(const FileItemPtr &item) = 0;
    // The in-memory step log of the upload under that key, while it exists.
    virtual std::optional<QList<UploadLogStep>> stepLog(const QString &fileKey) const = 0;

    static ImageUploadQueue &instance();
    // Tests: none restores the app's own.
    static void setInstance(ImageUploadQueue *queue);
};
