/*
 * Connects the image panel's queue interface to the process-wide upload processor and lets another
 * queue take its place. instance() answers the override if one is set, otherwise a single app
 * queue built on first use. Listeners reach the processor in shared pointers, and the table here
 * leads from the caller's int handle back to that pointer.
 */
#include "ui/widget/image/image_upload_queue.h"

#include "core/upload/file_upload_log.h"
#include "core/upload/file_upload_processor.h"

#include <QHash>

namespace {
// The queue of the running app: the process-wide upload processor.
class AppUploadQueue : public ImageUploadQueue {
public:
    bool addUploadFiles(QList<FileItemPtr> items) override
    {
        return FileUploadProcessor::instance().addUploadFiles(std::move(items));
    }
    int addCallback(Listener listener) override
    {
        // Real handles count up from 1, so -1 is never in the table and removeCallback does
        // nothing with it.
        if (!listener)
            return -1;
        auto held = std::make_shared<const FileUploadProcessor::Listener>(std::move(listener));
        FileUploadProcessor::instance().addCallback(held);
        const int handle = ++_next;
        _listeners.insert(handle, held);
        return handle;
    }
    void removeCallback(int handle) override
    {
        // take also drops the table's entry, so a second removal with the same handle finds null
        // and is skipped.
        if (const auto held = _listeners.take(handle))
            FileUploadProcessor::instance().removeCallback(held);
    }
    bool cancel(const FileItemPtr &item) override { return FileUploadProcessor::instance().cancel(item); }
    std::optional<QList<UploadLogStep>> stepLog(const QString &fileKey) const override
    {
        const FileUploadLogPtr log = FileUploadLogManager::getLog(fileKey);
        if (!log)
            return std::nullopt;
        QList<UploadLogStep> steps;
        for (const FileUploadLogStep &s : log->steps)
            steps << UploadLogStep { s.time, s.text };
        return steps;
    }

private:
    QHash<int, FileUploadProcessor::ListenerPtr> _listeners;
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
    // Only the pointer is kept: the caller still owns the queue and must reset this before
    // destroying it.
    overrideQueue() = queue;
}
