#include "ui/widget/image/image_upload_queue.h"

#include <QHash>

namespace {
// The queue of the running app.
class AppUploadQueue : public ImageUploadQueue {
public:
    bool addUploadFiles(QList<FileItemPtr> items) override { return !items.isEmpty(); }
    int addCallback(Listener listener) override
    {
        if (!listener)
            return -1;
        const int handle = ++_next;
        _listeners.insert(handle, std::move(listener));
        return handle;
    }
    void removeCallback(int handle) override { _listeners.remove(handle); }
    std::optional<QList<UploadLogStep>> stepLog(const QString &) const override { return std::nullopt; }

private:
    QHash<int, Listener> _listeners;
    int _next = 0;
};

ImageUploadQueue *&overrideQueue()
{
    static ImageUploadQueue *q = nullptr;
    return q;
}
} // namespace

ImageUploadQueue &ImageUploadQueue::instance()
{
    if (overrideQueue())
        return *overrideQueue();
    static AppUploadQueue app;
    return app;
}

void ImageUploadQueue::setInstance(ImageUploadQueue *queue)
{
    overrideQueue() = queue;
}
