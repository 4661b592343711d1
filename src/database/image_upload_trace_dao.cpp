/*
 * Stores and reads upload traces while keeping their table small. Each public method awaits a
 * file-local body that runs on the database thread, and turns a DbError into an empty result;
 * other exceptions still reach the caller. Saving prunes only when g_lastPruneMs is at least a day
 * old, whereas listing prunes on every call, and both go through prune().
 */
#include "database/image_upload_trace_dao.h"

#include "common/time/clock.h"
#include "core/database/database.h"
#include "database/dao_support.h"

#include <atomic>

const QString ImageUploadTraceDao::kTable = QStringLiteral("image_upload_trace");

namespace {

// Touched only on the database thread, where bodies run one at a time.
std::atomic<qint64> g_lastPruneMs { 0 };

std::optional<ImageUploadTrace> readTrace(const Json &row)
{
    return dao_support::readRecord<ImageUploadTrace>(
        row, [](const Json &r) { return ImageUploadTrace::fromDbMap(r); });
}

// The row and the time are captured by value because the body runs later on the database thread,
// after the caller's arguments may be gone.
QCoro::Task<> saveBody(Json row, qint64 now)
{
    return DBProvider::db().run<void>([=](SqlConnection &c) {
        c.insert(ImageUploadTraceDao::kTable, row, true);
        ImageUploadTraceDao::pruneIfNeeded(c, now);
    });
}

QCoro::Task<std::vector<ImageUploadTrace>> listBody(std::optional<QString> status, qint64 now)
{
    return DBProvider::db().run<std::vector<ImageUploadTrace>>([=](SqlConnection &c) {
        // This calls prune() directly and leaves g_lastPruneMs alone, so listing does not put off
        // the next pruning by a save.
        ImageUploadTraceDao::prune(c, now);
        // Without a status the condition and its arguments are both empty, so traces of every
        // status are listed.
        const QString where = status ? QStringLiteral("status = ?") : QString();
        const QVariantList args = status ? QVariantList { *status } : QVariantList {};
        std::vector<ImageUploadTrace> out;
        for (const Json &row : c.query(ImageUploadTraceDao::kTable, where, args,
                 QStringLiteral("created_at DESC"), ImageUploadTraceDao::kMaxRows)) {
            // A row that cannot be read is left out and the rest are still listed.
            if (auto t = readTrace(row))
                out.push_back(std::move(*t));
        }
        return out;
    });
}

QCoro::Task<std::optional<ImageUploadTrace>> findBody(QString id)
{
    return DBProvider::db().run<std::optional<ImageUploadTrace>>(
        [=](SqlConnection &c) -> std::optional<ImageUploadTrace> {
            const auto rows
                = c.query(ImageUploadTraceDao::kTable, QStringLiteral("id = ?"), { id }, QString(), 1);
            return rows.empty() ? std::nullopt : readTrace(rows.front());
        });
}

QCoro::Task<> clearBody()
{
    return DBProvider::db().run<void>(
        [](SqlConnection &c) { c.remove(ImageUploadTraceDao::kTable, QString(), {}); });
}

} // namespace

void ImageUploadTraceDao::pruneIfNeeded(SqlConnection &c, qint64 nowMillis)
{
    // The mark starts at 0, so the first save of a process prunes at once with any present-day
    // clock.
    if (nowMillis - g_lastPruneMs.load() < kPruneEveryMs)
        return;
    // The mark moves before the deletes run: if they throw, saves wait another day before trying
    // again.
    g_lastPruneMs.store(nowMillis);
    prune(c, nowMillis);
}

void ImageUploadTraceDao::prune(SqlConnection &c, qint64 nowMillis)
{
    // A trace exactly at the cutoff stays: with nowMillis 2592000500 the cutoff is 500, so 499
    // goes and 500 is kept.
    c.remove(kTable, QStringLiteral("created_at < ?"), { retentionCutoff(nowMillis) });
    // The 500 written in this statement must stay equal to kMaxRows, which limits what list reads.
    c.rawUpdate(
        QStringLiteral("DELETE FROM image_upload_trace WHERE id NOT IN (SELECT id FROM image_upload_trace "
                       "ORDER BY created_at DESC LIMIT 500)"));
}

void ImageUploadTraceDao::resetPruneTimeForTest()
{
    g_lastPruneMs.store(0);
}

// A database that cannot be opened or written leaves the diagnostics out.
QCoro::Task<> ImageUploadTraceDao::save(ImageUploadTrace trace)
{
    try {
        co_await saveBody(trace.toDbMap(), nowMs());
    } catch (const DbError &) {
    }
}

QCoro::Task<std::vector<ImageUploadTrace>> ImageUploadTraceDao::list(std::optional<QString> status)
{
    try {
        co_return co_await listBody(status, nowMs());
    } catch (const DbError &) {
    }
    co_return std::vector<ImageUploadTrace> {};
}

QCoro::Task<std::optional<ImageUploadTrace>> ImageUploadTraceDao::findById(QString id)
{
    try {
        co_return co_await findBody(id);
    } catch (const DbError &) {
    }
    co_return std::nullopt;
}

QCoro::Task<> ImageUploadTraceDao::clear()
{
    try {
        co_await clearBody();
    } catch (const DbError &) {
    }
}
