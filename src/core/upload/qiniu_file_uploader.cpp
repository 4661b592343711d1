/*
 * Uploads one item's file through a storage client chosen by token and records the course of it in
 * the item's step log, its trace and, after a failed transfer, the user log. startUpload clears
 * the previous run's results, ties progress and cancellation to a controller, then waits for the
 * transfer and turns its exceptions into false plus state the caller can read afterwards. The
 * client list is static, so uploaders with the same token share a client.
 */
#include "core/upload/qiniu_file_uploader.h"

#include "bean/user_log.h"
#include "core/async/fire_and_forget.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_upload_trace_recorder.h"
#include "database/user_log_dao.h"
#include "services/qiniu/qiniu_service.h"

#include <cmath>
#include <list>
#include <stdexcept>
#include <typeinfo>

namespace {

// Clients by token in insertion order; the oldest goes when a fifth is needed.
std::list<std::pair<QString, std::shared_ptr<Storage>>> &clients()
{
    static std::list<std::pair<QString, std::shared_ptr<Storage>>> list;
    return list;
}

// A hit does not move its entry, so the client dropped is the one created first, not the one least
// recently used. An upload still running on a dropped client keeps it alive through the shared
// pointer held in startUpload.
std::shared_ptr<Storage> clientFor(const QString &token)
{
    for (const auto &c : clients())
        if (c.first == token)
            return c.second;
    if (int(clients().size()) >= QiniuFileUploader::kMaxClients)
        clients().pop_front();
    std::shared_ptr<Storage> storage = QiniuService::createStorage();
    clients().emplace_back(token, storage);
    return storage;
}

QString kindName(StorageError::Kind kind)
{
    switch (kind) {
    case StorageError::Kind::BadToken:
        return QStringLiteral("badToken");
    case StorageError::Kind::FileMissing:
        return QStringLiteral("fileMissing");
    case StorageError::Kind::Network:
        return QStringLiteral("network");
    case StorageError::Kind::Server:
        return QStringLiteral("server");
    case StorageError::Kind::Cancelled:
        return QStringLiteral("cancelled");
    case StorageError::Kind::BadReply:
        return QStringLiteral("badReply");
    }
    return QStringLiteral("unknown");
}

// Takes the text by value, because nobody awaits this task and it may outlast the uploader the
// error came from.
QCoro::Task<> writeUserLog(QString error)
{
    co_await UserLogDao().insertOrReplace(UserLog::newImageUploadError(error));
}

void logStep(const FileUploadLogPtr &log, const QString &text)
{
    if (log)
        log->addStep(text);
}

} // namespace

int QiniuFileUploader::clientCount()
{
    return int(clients().size());
}

bool QiniuFileUploader::hasClientFor(const QString &token)
{
    for (const auto &c : clients())
        if (c.first == token)
            return true;
    return false;
}

void QiniuFileUploader::clearClientsForTest()
{
    clients().clear();
}

void QiniuFileUploader::cancel()
{
    _cancelled = true;
    if (_controller)
        _controller->cancel();
}

QCoro::Task<bool> QiniuFileUploader::startUpload(QString token, Progress progress)
{
    const FileItemPtr it = item;
    if (!it->fileKey || !it->path)
        throw std::logic_error("upload needs a file key and a path");
    const FileUploadLogPtr steps = FileUploadLogManager::getLog(it->fileKey);
    _tokenRefused = false;
    _error.reset();
    // The flag is not reset here, so an uploader cancelled once refuses each later start too. This
    // early return leaves no user-log entry.
    if (_cancelled) {
        _error = QStringLiteral("上传错误，已取消");
        logStep(steps, *_error);
        {
            ImageUploadTrace::Changes c;
            c.error = _error;
            ImageUploadTraceRecorder::update(it, c);
        }
        co_return false;
    }

    auto controller = std::make_unique<PutController>();
    _controller = controller.get();
    // The handler is a const lambda, so it keeps the last quarter behind a pointer it can write
    // through. Starting at -1 makes the first report count as a change.
    auto lastQuarter = std::make_shared<int>(-1);
    QObject::connect(controller.get(), &PutController::progress,
        [it, progress, steps, lastQuarter](qint64 sent, qint64 total) {
            const double value = total > 0 ? double(sent) / double(total) : 0.0;
            if (progress)
                progress(it, value);
            // Logs once per quarter entered, not per report: 0.6 gives floor(2.4) = 2, so 0.7 adds
            // no step and 0.75 does.
            const int quarter = value >= 1 ? 4 : int(std::floor(4 * value));
            if (quarter != *lastQuarter) {
                *lastQuarter = quarter;
                logStep(steps, QStringLiteral("上传进度: %1%").arg(qint64(std::round(value * 100))));
            }
        });

    const std::shared_ptr<Storage> storage = clientFor(token);
    {
        ImageUploadTrace::Changes c;
        c.uploadHost = QStringLiteral("auto");
        ImageUploadTraceRecorder::update(it, c);
    }

    bool success = true;
    try {
        co_await storage->putFile(
            *it->path, token, QiniuService::createPutOptions(controller.get(), *it->fileKey));
    } catch (const StorageError &e) {
        success = false;
        // Lets the caller tell a refused token, which a new token may cure, from other failures.
        _tokenRefused = e.kind == StorageError::Kind::BadToken;
        _error = QStringLiteral("上传错误，StorageError:type=%1;code=%2").arg(kindName(e.kind)).arg(e.status);
        logStep(steps, *_error);
        ImageUploadTrace::Changes c;
        if (e.status > 0)
            c.httpStatus = e.status;
        c.error = e.message;
        ImageUploadTraceRecorder::update(it, c);
    } catch (const std::exception &e) {
        success = false;
        _error = QStringLiteral("上传错误，类型=%1").arg(QString::fromLatin1(typeid(e).name()));
        logStep(steps, *_error);
        {
            ImageUploadTrace::Changes c;
            c.error = _error;
            ImageUploadTraceRecorder::update(it, c);
        }
    }
    _controller = nullptr;
    logStep(steps, QStringLiteral("文件上传完毕，success=%1").arg(success ? "true" : "false"));
    // Both catch blocks set _error, so it holds a value whenever success is false.
    if (!success)
        fireAndForget(writeUserLog(*_error), "image upload user log");
    co_return success;
}
