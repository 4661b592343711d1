/*
 * Runs the image upload queue: new items are wrapped in uploaders and kept in _tasks, and
 * scheduleTask marks waiting ones for the free slots, fetches one token for them and runs them
 * side by side. A run takes a new key, pre-processes, uploads, caches and cleans up, then calls
 * scheduleTask again, which keeps the queue moving. The item's status is the shared state that
 * decides what may start, so it is set before the first wait. An item leaves _tasks before its
 * final status is reported, and the coroutines watch through a QPointer whether the processor
 * still exists.
 */
#include "core/upload/file_upload_processor.h"
#include "core/network/request_origin.h"

#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/background_task_manager/background_task_manager.h"
#include "core/network/api_environment.h"
#include "core/session/session_context.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_file_process.h"
#include "core/upload/image_upload_trace_recorder.h"
#include "core/upload/local_file_cache_manager.h"
#include "core/upload/qiniu_file_uploader.h"
#include "core/upload/upload_token_cache.h"
#include "utils/image_picker_helper.h"
#include "utils/privacy_host_mask.h"

#include <QDebug>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <typeinfo>

const QString FileUploadProcessor::kTokenErrorToast = QStringLiteral("Dovane: upload token error.");

namespace {
QString typeName(const std::exception &e)
{
    return QString::fromLatin1(typeid(e).name());
}

QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Takes its arguments by value because it runs detached from the caller. The step log is dropped
// after the trace has been written, under the key the caller read when the task ended.
QCoro::Task<> finishThenDropLog(FileItemPtr item, std::optional<QString> error, std::optional<QString> stage,
    bool success, std::optional<QString> key)
{
    co_await ImageUploadTraceRecorder::finish(item, error, stage, success);
    FileUploadLogManager::removeLog(key);
}

// Has to be called before finish(), which removes the record that is read here.
QString lastTraceError(const FileItemPtr &item, const QString &fallback)
{
    const auto trace = ImageUploadTraceRecorder::get(item);
    return trace && trace->error ? *trace->error : fallback;
}
} // namespace

FileUploadProcessor &FileUploadProcessor::instance()
{
    // Created on first use and never deleted, so the destructor does not run for this instance at
    // exit.
    static FileUploadProcessor *processor = new FileUploadProcessor();
    return *processor;
}

FileUploadProcessor &imageUploadProcessor()
{
    return FileUploadProcessor::instance();
}

FileUploadProcessor::FileUploadProcessor(QObject *parent)
    : QObject(parent)
{
    // Lets the itemChanged argument travel through queued connections.
    qRegisterMetaType<FileItemPtr>();
}

FileUploadProcessor::~FileUploadProcessor()
{
    // Suspended runs hold their own reference to the uploader, so cancelling reaches them even
    // though _tasks is about to go.
    for (const auto &u : _tasks)
        u->cancel();
}

bool FileUploadProcessor::addUploadFiles(QList<FileItemPtr> items)
{
    items.removeAll(nullptr);
    if (items.isEmpty())
        return false;
    // The flag is used up by the first list that holds a real item; an empty list returns above
    // and leaves it set for the next call.
    const bool background = backgroundNextBatch;
    backgroundNextBatch = false;
    for (const FileItemPtr &item : items) {
        item->background = item->background || background;
        // The trace must exist before scheduleTask runs, because that closes the "queue" stage
        // opened here.
        ImageUploadTraceRecorder::start(item);
        _tasks.push_back(std::make_shared<QiniuFileUploader>(item));
    }
    // A QCoro task runs at once up to its first suspension, so items can already be marked as
    // uploading, and listeners called, before this method returns.
    fireAndForget(scheduleTask(), "upload schedule");
    return true;
}

void FileUploadProcessor::addCallback(ListenerPtr listener)
{
    // Listeners are compared by pointer: two pointers that wrap the same function are both kept,
    // and removeCallback needs the very pointer that was added.
    if (!listener || _listeners.contains(listener))
        return;
    _listeners.append(std::move(listener));
}

void FileUploadProcessor::removeCallback(const ListenerPtr &listener)
{
    _listeners.removeAll(listener);
}

QList<FileItemPtr> FileUploadProcessor::pendingItems() const
{
    QList<FileItemPtr> items;
    for (const auto &u : _tasks)
        items.append(u->item);
    return items;
}

bool FileUploadProcessor::cancel(const FileItemPtr &item)
{
    for (const auto &u : _tasks) {
        if (u->item != item)
            continue;
        // Waiting items have no coroutine that could notice a cancel, so they are failed right
        // here. That erases from _tasks, which is why the loop must return straight afterwards and
        // not step on.
        if (item->status == FileItem::STATUS_NONE)
            failWaiting(u, QStringLiteral("cancelled"), QStringLiteral("queue"));
        else
            u->cancel(); // the running task ends as a failed upload
        return true;
    }
    return false;
}

void FileUploadProcessor::_callbackStatus(const FileItemPtr &item)
{
    emit itemChanged(item);
    if (_listeners.isEmpty())
        return;
    // Iterates over a copy, so a listener may add or remove listeners while it is called. One that
    // is removed during the round is still called in it.
    const QList<ListenerPtr> listeners = _listeners;
    for (const ListenerPtr &l : listeners) {
        // An exception from one listener is logged and neither skips the others nor reaches the
        // upload.
        try {
            (*l)(item);
        } catch (...) {
            qWarning() << "上传监听异常";
        }
    }
}

void FileUploadProcessor::_deletePickedTempFile(const FileItemPtr &item)
{
    if (!item->originalPath)
        return;
    // An exception on starting the clean-up is swallowed, so the status report that follows in the
    // callers still happens.
    try {
        fireAndForget(ImagePickerHelper::deletePickedTempFile(item->originalPath), "picked file clean-up");
    } catch (...) {
    }
}

bool FileUploadProcessor::removeTask(const UploaderPtr &uploader)
{
    const auto it = std::find(_tasks.begin(), _tasks.end(), uploader);
    if (it == _tasks.end())
        return false;
    _tasks.erase(it);
    return true;
}

// Ends an item that has not begun its own run: one still waiting, or one already marked for a
// batch whose token could not be had. It does not reschedule.
void FileUploadProcessor::failWaiting(const UploaderPtr &uploader, QString error, QString stage)
{
    // Copied first because cancel() passes a reference to an element of _tasks itself, which no
    // longer refers to this uploader once removeTask has erased it.
    const FileItemPtr item = uploader->item;
    removeTask(uploader);
    item->status = FileItem::STATUS_FAILED;
    fireAndForget(ImageUploadTraceRecorder::finish(item, error, stage, false), "upload trace");
    _deletePickedTempFile(item);
    // Cleared before the report, so listeners already see the item without a local file.
    item->path.reset();
    _callbackStatus(item);
}

// Fills the free slots and carries the batch to its end. It is called after new items arrive and
// after each run ends; a call that finds no free slot or no waiting item returns without asking
// for a token.
QCoro::Task<> FileUploadProcessor::scheduleTask()
{
    QPointer<FileUploadProcessor> self = this;
    std::vector<UploaderPtr> batch;
    int uploading = 0;
    const std::vector<UploaderPtr> tasks = _tasks;
    for (const UploaderPtr &u : tasks) {
        const FileItemPtr &item = u->item;
        if (item->status == FileItem::STATUS_UPLOADING) {
            // Running and newly marked items share one count. With one running and two waiting,
            // the first waiting item brings it to 2 and the loop stops, leaving the second for a
            // later call.
            if (++uploading >= kMaxRunning)
                break;
        } else if (item->status == FileItem::STATUS_NONE) {
            item->status = FileItem::STATUS_UPLOADING;
            batch.push_back(u);
            if (++uploading >= kMaxRunning)
                break;
        }
    }
    // Marked before any listener can run, so a listener that queues more
    // items never lets a third one start.
    for (const UploaderPtr &u : batch)
        _callbackStatus(u->item);
    if (batch.empty())
        co_return;

    std::optional<int> backgroundId;
    // One background item is enough to request background time for the whole batch. If the request
    // throws, the id stays empty and the upload goes on without it.
    if (std::any_of(batch.begin(), batch.end(), [](const UploaderPtr &u) { return u->item->background; })) {
        try {
            backgroundId = co_await BackgroundTaskManager::startBackgroundTask();
        } catch (...) {
        }
    }
    // The exception is held until the background task has been ended, since C++ does not allow
    // co_await inside a catch block.
    std::exception_ptr failure;
    try {
        for (const UploaderPtr &u : batch) {
            ImageUploadTraceRecorder::endStage(u->item, QStringLiteral("queue"));
            ImageUploadTraceRecorder::beginStage(u->item, QStringLiteral("token"));
        }
        UploadTokenResult token;
        try {
            token = co_await UploadTokenCache::getUploadToken();
        } catch (...) {
            // An exception is turned into a result without a token, so it takes the same failure
            // path as a refused request.
            token = UploadTokenResult();
            token.error = QStringLiteral("token request exception");
        }
        // The processor may have been destroyed during the request; _tasks must not be touched
        // then.
        if (!self)
            co_return;
        // One token serves the batch, so the same facts are written to the trace of each of its
        // items.
        ImageUploadTrace::Changes facts;
        facts.tokenSource = token.source;
        facts.tokenCacheAgeSeconds = token.cacheAgeSeconds;
        facts.tokenCacheRemainingSeconds = token.cacheRemainingSeconds;
        facts.tokenAttempts = token.attempts;
        facts.tokenStatus = token.status;
        const auto &hostOf = ApiEnvironment::current().apiHost;
        facts.apiHost = sanitizeAndMaskHost(hostOf ? hostOf() : QString());
        facts.error = token.error;
        for (const UploaderPtr &u : batch) {
            ImageUploadTraceRecorder::endStage(u->item, QStringLiteral("token"));
            ImageUploadTraceRecorder::update(u->item, facts);
        }

        if (!token.token) {
            // Offline, the pictures show their failed state; a toast would be noise.
            if (!NetworkStatus::instance().offline())
                toast(kTokenErrorToast);
            const QString error = token.error.value_or(QStringLiteral("token unavailable"));
            // A copy, because failWaiting erases from _tasks and its listeners may queue more
            // items.
            const std::vector<UploaderPtr> now = _tasks;
            for (const UploaderPtr &u : now) {
                const bool inBatch = std::find(batch.begin(), batch.end(), u) != batch.end();
                // Items still waiting fail along with the batch, because no new schedule follows
                // on this path to pick them up. Items uploading from an earlier batch are left
                // alone.
                if (inBatch || u->item->status == FileItem::STATUS_NONE) {
                    ImageUploadTraceRecorder::update(u->item, facts);
                    failWaiting(u, error, inBatch ? QStringLiteral("token") : QStringLiteral("queue"));
                }
            }
        } else {
            std::vector<QCoro::Task<>> running;
            running.reserve(batch.size());
            // Each call starts its upload at once, so the batch overlaps; the loop below just
            // waits for the ends. A run that finishes early refills its own slot without waiting
            // for its neighbour.
            for (const UploaderPtr &u : batch)
                running.push_back(runSingleTask(*token.token, u));
            for (auto &t : running)
                co_await std::move(t);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (backgroundId) {
        try {
            co_await BackgroundTaskManager::endBackgroundTask(*backgroundId);
        } catch (...) {
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Makes one attempt with the batch's token and at most a second with a fresh one. Any failure
// other than a refused token, and any cancel, ends after the first attempt.
QCoro::Task<bool> FileUploadProcessor::upload(QString token, UploaderPtr uploader)
{
    QPointer<FileUploadProcessor> self = this;
    // Captures the QPointer instead of this: progress arriving after the processor is gone still
    // updates the item but reports to nobody.
    auto progress = [self](const FileItemPtr &item, double value) {
        item->percent = value;
        if (self)
            self->_callbackStatus(item);
    };
    bool ok = co_await uploader->startUpload(token, progress);
    if (ok || !uploader->tokenRefused() || uploader->cancelled())
        co_return ok;
    // The storage refused the token: it must not be handed out again, and
    // one fresh token gets one more try before the item counts as failed.
    UploadTokenCache::dropRefused(token);
    const FileUploadLogPtr steps = FileUploadLogManager::getLog(uploader->item->fileKey);
    if (steps)
        steps->addStep(QStringLiteral("上传凭证被拒绝，重新获取"));
    const UploadTokenAttempt fresh = co_await UploadTokenCache::requestUploadToken();
    if (!fresh.token || uploader->cancelled())
        co_return false;
    {
        const auto before = ImageUploadTraceRecorder::get(uploader->item);
        ImageUploadTrace::Changes c;
        // Adds the extra request to the count from the batch: 1 attempt there gives 2 here.
        c.tokenAttempts = (before ? before->tokenAttempts : 0) + 1;
        c.tokenSource = QStringLiteral("network");
        c.tokenStatus = fresh.status;
        ImageUploadTraceRecorder::update(uploader->item, c);
    }
    // The second attempt sends the file from the start, so the progress of the first must not
    // remain.
    uploader->item->percent = 0;
    const bool retried = co_await uploader->startUpload(*fresh.token, progress);
    // A second refusal drops the fresh token too, so the next batch does not get it from the
    // cache.
    if (!retried && uploader->tokenRefused())
        UploadTokenCache::dropRefused(*fresh.token);
    co_return retried;
}

// Takes one marked item through key, pre-processing, upload and caching. Each ending removes the
// task, reports the item and schedules again; leaving out the last step would let the queue stall
// with items waiting.
QCoro::Task<> FileUploadProcessor::runSingleTask(QString token, UploaderPtr uploader)
{
    QPointer<FileUploadProcessor> self = this;
    const FileItemPtr item = uploader->item;
    const std::optional<QString> key = getUploadFileKey(UploadFileType::billImage);
    if (!key) {
        removeTask(uploader);
        item->status = FileItem::STATUS_FAILED;
        fireAndForget(ImageUploadTraceRecorder::finish(
                          item, QStringLiteral("file key unavailable"), QStringLiteral("queue"), false),
            "upload trace");
        _deletePickedTempFile(item);
        item->path.reset();
        _callbackStatus(item);
        fireAndForget(scheduleTask(), "upload schedule");
        co_return;
    }
    item->fileKey = key;
    {
        ImageUploadTrace::Changes c;
        c.fileKey = key;
        ImageUploadTraceRecorder::update(item, c);
    }
    // Registered before pre-processing, which looks the log up by this key.
    FileUploadLogManager::updateLog(*key, std::make_shared<FileUploadLog>());

    ImageUploadTraceRecorder::beginStage(item, QStringLiteral("preprocess"));
    std::optional<QString> prepared;
    std::optional<QString> prepError;
    try {
        prepared = co_await ImageFileProcess::preProcessFile(item);
    } catch (const std::exception &e) {
        prepError = QStringLiteral("preprocess exception: ") + typeName(e);
        {
            ImageUploadTrace::Changes c;
            c.error = prepError;
            ImageUploadTraceRecorder::update(item, c);
        }
    } catch (...) {
        prepError = QStringLiteral("preprocess exception: unknown");
        {
            ImageUploadTrace::Changes c;
            c.error = prepError;
            ImageUploadTraceRecorder::update(item, c);
        }
    }
    if (!self)
        co_return;
    ImageUploadTraceRecorder::endStage(item, QStringLiteral("preprocess"));

    if (!prepared || uploader->cancelled()) {
        // Cancelled while the copy was being written: item->path does not point to it yet, so it
        // has to be deleted here.
        if (prepared)
            QFile::remove(*prepared);
        removeTask(uploader);
        item->status = FileItem::STATUS_FAILED;
        // A cancel outranks other causes, then comes the exception caught above, then the error
        // that pre-processing left in the trace, such as a failed compression.
        const QString error = uploader->cancelled()
            ? QStringLiteral("cancelled")
            : prepError.value_or(lastTraceError(item, QStringLiteral("preprocess failed")));
        // The key is read from the item, not from the local variable, because pre-processing may
        // have renamed it and moved the log along.
        fireAndForget(finishThenDropLog(item, error, QStringLiteral("preprocess"), false, item->fileKey),
            "upload trace");
        _deletePickedTempFile(item);
        item->path.reset();
        _callbackStatus(item);
        fireAndForget(scheduleTask(), "upload schedule");
        co_return;
    }

    const qint64 started = nowMs();
    // From here path names the temporary JPEG, which _onTaskFinished deletes; originalPath still
    // names the picked file.
    item->path = prepared;
    item->status = FileItem::STATUS_UPLOADING;
    if (const FileUploadLogPtr steps = FileUploadLogManager::getLog(item->fileKey))
        steps->addStep(QStringLiteral("开始上传图片"));
    ImageUploadTraceRecorder::beginStage(item, QStringLiteral("upload"));
    bool success = false;
    std::optional<QString> uploadError;
    try {
        success = co_await upload(token, uploader);
    } catch (const std::exception &e) {
        uploadError = QStringLiteral("upload exception: ") + typeName(e);
        {
            ImageUploadTrace::Changes c;
            c.error = uploadError;
            ImageUploadTraceRecorder::update(item, c);
        }
    }
    if (!self)
        co_return;
    ImageUploadTraceRecorder::endStage(item, QStringLiteral("upload"));

    std::optional<QString> error;
    std::optional<QString> stage;
    // Kept apart from success: if caching throws after a good upload, the trace is recorded as
    // failed in stage "cache" while the item still ends as uploaded.
    bool traceSuccess = success;
    if (!success) {
        item->status = FileItem::STATUS_FAILED;
        stage = QStringLiteral("upload");
        error = uploadError.value_or(lastTraceError(item, QStringLiteral("upload failed")));
    }
    if (const FileUploadLogPtr steps = FileUploadLogManager::getLog(item->fileKey))
        steps->addStep(QStringLiteral("上传完成！result=%1,耗时=%2 file=%3")
                           .arg(flag(success))
                           .arg(nowMs() - started)
                           .arg(item->toString()));
    // Taken out before the final report, so a listener that asks hasPending() no longer counts
    // this item.
    removeTask(uploader);
    try {
        _onTaskFinished(uploader, success);
    } catch (const std::exception &e) {
        traceSuccess = false;
        stage = QStringLiteral("cache");
        error = QStringLiteral("cache failed: ") + typeName(e);
    }
    // Set once the cache step is over and the path is cleared, so listeners told of the upload
    // find isUrl() true through the key.
    if (success)
        item->status = FileItem::STATUS_UPLOADED;
    fireAndForget(finishThenDropLog(item, error, stage, traceSuccess, item->fileKey), "upload trace");
    _callbackStatus(item);
    fireAndForget(scheduleTask(), "upload schedule");
}

// Hands a successful upload to the cache, then clears the files for either outcome. The cache step
// needs the files still in place, so it comes first.
void FileUploadProcessor::_onTaskFinished(const UploaderPtr &uploader, bool success)
{
    const FileItemPtr item = uploader->item;
    std::exception_ptr failure;
    if (success) {
        ImageUploadTraceRecorder::beginStage(item, QStringLiteral("cache"));
        try {
            ImageFileUploadSuccessInterceptor::onUploadSuccess(item);
        } catch (...) {
            // Held back until the files are removed and the path is cleared; runSingleTask catches
            // it after the rethrow.
            failure = std::current_exception();
        }
        ImageUploadTraceRecorder::endStage(item, QStringLiteral("cache"));
    }
    _deletePickedTempFile(item);
    if (item->path)
        QFile::remove(*item->path); // our compressed copy; the picked file is never touched
    item->path.reset();
    if (failure)
        std::rethrow_exception(failure);
}
