/*
 * Collects a diagnostic record for each upload in memory and saves it twice: as "queued" in
 * start() and with its outcome in finish(). In between, stages are timed by begin and end calls,
 * and update() adds facts without touching the database. Records, open stages and first writes are
 * kept in three maps under the item's traceId. Calls for an item without a live record do nothing,
 * so start() has to come first and nothing is recorded after finish().
 */
#include "core/upload/image_upload_trace_recorder.h"

#include "common/time/clock.h"
#include "database/image_upload_trace_dao.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <map>
#include <vector>

namespace {

struct OpenStages {
    std::vector<std::pair<QString, qint64>> starts; // in the order they were opened

    // Beginning a stage that is already open restarts its time and keeps its place.
    void begin(const QString &stage, qint64 at)
    {
        for (auto &s : starts)
            if (s.first == stage) {
                s.second = at;
                return;
            }
        starts.emplace_back(stage, at);
    }
    // Removes the entry it returns, so ending a stage twice has no effect the second time.
    std::optional<qint64> take(const QString &stage)
    {
        for (auto it = starts.begin(); it != starts.end(); ++it)
            if (it->first == stage) {
                const qint64 at = it->second;
                starts.erase(it);
                return at;
            }
        return std::nullopt;
    }
};

QHash<QString, ImageUploadTrace> &records()
{
    static QHash<QString, ImageUploadTrace> map;
    return map;
}
QHash<QString, OpenStages> &stageStarts()
{
    static QHash<QString, OpenStages> map;
    return map;
}
std::map<QString, QCoro::Task<>> &initialWrites()
{
    // A std::map because a QCoro task can be moved but not copied, while QHash expects copyable
    // values.
    static std::map<QString, QCoro::Task<>> map;
    return map;
}

// A diagnostic write never disturbs the upload.
QCoro::Task<> safeSave(ImageUploadTrace record)
{
    try {
        co_await ImageUploadTraceDao().save(std::move(record));
    } catch (...) {
    }
}

// The pointer leads into the hash and is good until records() next changes, so it must not be kept
// across a co_await.
ImageUploadTrace *current(const FileItemPtr &item)
{
    if (!item || !item->traceId)
        return nullptr;
    auto it = records().find(*item->traceId);
    return it == records().end() ? nullptr : &it.value();
}

void closeStage(const QString &id, ImageUploadTrace &record, const QString &stage)
{
    auto open = stageStarts().find(id);
    if (open == stageStarts().end())
        return;
    const std::optional<qint64> at = open->take(stage);
    if (!at)
        return;
    // The existing durations are copied in first, as the whole map is handed over. A stage begun
    // at 1000 and ended at 1250 is stored as 250; a later run of the same stage replaces that
    // number.
    auto stages = record.stages;
    stages[stage] = nowMs() - *at;
    ImageUploadTrace::Changes c;
    c.stages = stages;
    record = record.copyWith(c);
}

} // namespace

std::optional<QString> hashUploadFileKey(const std::optional<QString> &key)
{
    if (!key || key->isEmpty())
        return std::nullopt;
    const QByteArray digest = QCryptographicHash::hash(key->toUtf8(), QCryptographicHash::Sha256).toHex();
    // 16 hex digits are the first 8 bytes of the digest. The same key always gives the same text,
    // so records can be matched without holding the key.
    return QString::fromLatin1(digest.left(16));
}

std::optional<QString> ImageUploadTraceRecorder::_redactError(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return text;
    static const QRegularExpression url(
        QStringLiteral("https?://\\S+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression path(QStringLiteral("(/[^\\s:]+)+"));
    QString out = *text;
    // Addresses go first: the path pattern would otherwise take the part after "https:" and leave
    // "https:[path]". "open /tmp/a.jpg: denied" becomes "open [path]: denied".
    out.replace(url, QStringLiteral("[url]"));
    out.replace(path, QStringLiteral("[path]"));
    if (out.size() > 300)
        out.truncate(300);
    return out;
}

ImageUploadTrace ImageUploadTraceRecorder::start(const FileItemPtr &item)
{
    // An item queued again keeps its id, and its new record replaces the old one in memory.
    if (!item->traceId)
        item->traceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString id = *item->traceId;
    ImageUploadTrace t;
    t.id = id;
    t.createdAt = nowMs();
    t.status = QStringLiteral("queued");
    t.source = item->uploadSource;
    t.platform = QStringLiteral("windows");
    t.tokenSource = QStringLiteral("unknown");
    t.tokenAttempts = 0;
    records().insert(id, t);
    OpenStages open;
    // Opened with createdAt itself, so the queue time is counted from the creation of the record.
    open.begin(QStringLiteral("queue"), t.createdAt);
    stageStarts().insert(id, open);
    // emplace() does not replace an existing entry, so an earlier write under this id has to be
    // erased first.
    initialWrites().erase(id);
    initialWrites().emplace(id, safeSave(t));
    return t;
}

void ImageUploadTraceRecorder::beginStage(const FileItemPtr &item, const QString &stage)
{
    if (!current(item))
        return;
    auto open = stageStarts().find(*item->traceId);
    if (open != stageStarts().end())
        open->begin(stage, nowMs());
}

void ImageUploadTraceRecorder::endStage(const FileItemPtr &item, const QString &stage)
{
    if (ImageUploadTrace *record = current(item))
        closeStage(*item->traceId, *record, stage);
}

std::optional<ImageUploadTrace> ImageUploadTraceRecorder::get(const FileItemPtr &item)
{
    if (const ImageUploadTrace *record = current(item))
        return *record;
    return std::nullopt;
}

void ImageUploadTraceRecorder::update(const FileItemPtr &item, ImageUploadTrace::Changes changes)
{
    ImageUploadTrace *record = current(item);
    if (!record)
        return;
    // Callers pass the plain key and error text; both are converted here before they reach the
    // record.
    if (changes.fileKey)
        changes.fileKey = hashUploadFileKey(changes.fileKey);
    if (changes.error)
        changes.error = _redactError(changes.error);
    // Only the values a caller may set; the recorder's own fields stay its own.
    changes.failedStage.reset();
    changes.finishedAt.reset();
    changes.stages.reset();
    changes.status.reset();
    *record = record->copyWith(changes);
}

QCoro::Task<> ImageUploadTraceRecorder::finish(
    FileItemPtr item, std::optional<QString> error, std::optional<QString> failedStage, bool success)
{
    // A second call finds no record and returns, so the first outcome stands.
    ImageUploadTrace *record = current(item);
    if (!record)
        co_return;
    const QString id = *item->traceId;
    auto open = stageStarts().find(id);
    if (open != stageStarts().end()) {
        // A copy, because closeStage removes entries from the vector being walked. This closes
        // stages that were never ended, such as "queue" for an item cancelled while waiting.
        const auto starts = open->starts;
        for (const auto &s : starts)
            closeStage(id, *record, s.first);
    }
    if (success)
        failedStage.reset();
    ImageUploadTrace::Changes last;
    last.finishedAt = nowMs();
    last.status = success ? QStringLiteral("success") : QStringLiteral("failed");
    last.failedStage = failedStage;
    last.error = _redactError(error);
    last.fileKey = hashUploadFileKey(item->fileKey);
    const ImageUploadTrace final = record->copyWith(last);

    // Removed before the first wait, so a new start() under the same id during the writes below
    // gets entries that this call no longer touches.
    records().remove(id);
    stageStarts().remove(id);
    auto pending = initialWrites().find(id);
    if (pending != initialWrites().end()) {
        // Moved out before the erase and awaited before the final save; otherwise the "queued"
        // write could land last and overwrite the outcome.
        QCoro::Task<> first = std::move(pending->second);
        initialWrites().erase(pending);
        co_await std::move(first);
    }
    co_await safeSave(final);
}

void ImageUploadTraceRecorder::clearForTest()
{
    records().clear();
    stageStarts().clear();
    initialWrites().clear();
}
