/*
 * Takes picked files one after another through reading, compressing, a temporary file, a size
 * check and the upload, and gathers the results in one Outcome. A refused file is skipped or ends
 * the batch, depending on `stopOnRefusal`; a failed step always ends it. Files uploaded before
 * that stay in the result, so a caller has to look at both `uploaded` and `failure`.
 */
#include "core/feedback/attachment_upload.h"

#include "core/feedback/attachment_rules.h"
#include "core/feedback/feedback_input_rules.h"
#include "core/image/image_compress_handler.h"
#include "generated/l10n/s.h"
#include "services/fabletrove/fabletrove_client.h"
#include "services/storage/storage_service.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace AttachmentUpload {

namespace {
// Nothing means the file could not be opened; an empty file gives empty bytes instead.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}
} // namespace

QCoro::Task<Outcome> run(
    QStringList files, qint64 maxBytes, bool stopOnRefusal, std::function<void(int)> onTaken)
{
    Outcome out;
    int taken = 0;
    for (const QString &path : files) {
        if (AttachmentRules::classify(path) != AttachmentRules::PickedKind::image) {
            out.refusals << S::fabletrove_file_type_not_supported();
            if (stopOnRefusal) {
                out.failure = out.refusals.last();
                break;
            }
            continue;
        }
        // Each call is a named local before it is awaited: GCC 12 destroys
        // temporaries of an awaited expression twice.
        auto reading = QtConcurrent::run(readFile, path);
        const std::optional<QByteArray> bytes = co_await std::move(reading);
        if (!bytes) {
            out.failure = QStringLiteral("文件不存在");
            break;
        }
        auto compressing = ImageCompressHandler::compressImageData(*bytes, 1920, 1920);
        const auto compressed = co_await std::move(compressing);
        // If compression gives no result, the original bytes are uploaded.
        const QByteArray data = compressed.value_or(*bytes);
        QString temp;
        try {
            temp = StorageService::createTempFile(QStringLiteral("jpg"));
        } catch (const std::exception &e) {
            out.failure = AttachmentRules::describeError(e);
            break;
        }
        {
            // The inner block closes the file, and so flushes it, before its size is read and it
            // is uploaded.
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
                QFile::remove(temp);
                out.failure = QStringLiteral("文件写入失败");
                break;
            }
        }
        // The limit applies to the prepared data, not the picked file, so a large photo can pass
        // once compressed. Exactly maxBytes is still accepted.
        if (QFileInfo(temp).size() > maxBytes) {
            QFile::remove(temp);
            out.refusals << S::fabletrove_file_size_exceeded(FeedbackInputRules::sizeLimitMb(maxBytes));
            if (stopOnRefusal) {
                out.failure = out.refusals.last();
                break;
            }
            continue;
        }
        // Counts files that passed the checks, before their upload: a document followed by two
        // good images reports 1, then 2.
        ++taken;
        if (onTaken)
            onTaken(taken);
        try {
            auto upload = FableTroveClient::instance().uploadPublicFile(temp);
            const QString url = co_await std::move(upload);
            // The temporary file must exist until the upload has been awaited; the catch below
            // removes it when the upload throws.
            QFile::remove(temp);
            Attachment a;
            a.fileName = AttachmentRules::pickedFileName(path);
            a.fileUrl = url;
            a.fileType = FileType::IMG;
            out.uploaded.push_back({ path, a });
        } catch (const std::exception &e) {
            QFile::remove(temp);
            out.failure = AttachmentRules::describeError(e);
            break;
        }
    }
    co_return out;
}

} // namespace AttachmentUpload
