/*
 * Removes a deleted account's data from this device in steps that can be repeated. run makes sure
 * the marker is set, deletes the rows in one transaction, then removes the settings and the cache
 * folders, and clears the marker only when all of that worked. finishPending reads the marker at
 * start-up and calls run again for the account named in it. The table list drives the row
 * deletion, so a new table with user data needs an entry there.
 */
#include "core/account/account_erase.h"

#include "account/account_manager.h"
#include "common/json/json.h"
#include "core/auto/auto_inbox.h"
#include "core/database/database.h"
#include "core/database/remark_tokenizer.h"
#include "core/database/sql_connection.h"
#include "core/image/network_image_cache.h"
#include "core/kv/kv.h"
#include "services/storage/storage_service.h"

#include <QDebug>
#include <QDir>
#include <QSet>

namespace AccountErase {

// The order matters. The two user_bill_text entries delete what no longer has a bill, so they must
// follow user_bill; grace_period_disable finds its rows through user_asset and must come before
// it. Each `where` is pasted into the SQL as it stands, so it must be fixed text with a "?" only
// where the user's id belongs.
const std::vector<UserTable> &userTables()
{
    // Books the user owns or shares: their bills, categories, tags and
    // members go with them.
    static const std::vector<UserTable> tables {
        { "user_bill", "userid = ? OR bookid IN (SELECT bookid FROM erase_books)" },
        // The remark index's rows of the bills gone, and their notes.
        { "user_bill_text", "rowid NOT IN (SELECT id FROM user_bill)" },
        { "user_bill_text_todo", "id NOT IN (SELECT id FROM user_bill)" },
        { "user_bill_tag", "bookid IN (SELECT bookid FROM erase_books)" },
        { "category", "userid = ? OR bookid IN (SELECT bookid FROM erase_books)" },
        { "bill_tags8", "userid = ? OR bookid IN (SELECT bookid FROM erase_books)" },
        { "bill_tag_groups", "userid = ? OR bookid IN (SELECT bookid FROM erase_books)" },
        { "book_member", "bookid IN (SELECT bookid FROM erase_books)" },
        { "user_budget", "userid = ? OR bookid IN (SELECT bookid FROM erase_books)" },
        { "user_book2", "bookid IN (SELECT bookid FROM erase_books)" },
        { "grace_period_disable", "id IN (SELECT id FROM user_asset WHERE userid = ?)" },
        { "asset_ai_config3", "userid = ?" },
        { "user_installment", "userid = ?" },
        { "user_card", "userid = ?" },
        { "asset_snapshot", "userid = ?" },
        { "user_asset", "userid = ?" },
        { "asset_group", "userid = ?" },
        { "user_repeattask", "userid = ?" },
        { "saving_transaction", "userid = ?" },
        { "saving_plan", "userid = ?" },
        { "user_log", "userid = ?" },
        { "auto_bill_save_log4", "userId = ?" },
        { "ocr_auto_bill_log4", "userId = ?" },
        // This device's upload diagnostics name no user: they all go.
        { "image_upload_trace", "1 = 1" },
    };
    return tables;
}

const QStringList &sharedTables()
{
    static const QStringList tables { QStringLiteral("asset_type"), QStringLiteral("bank"),
        QStringLiteral("book_type"), QStringLiteral("key_value"), QStringLiteral("currency3"),
        QStringLiteral("fabletrove_faq"), QStringLiteral("category_icon") };
    return tables;
}

// These are the shadow tables SQLite's FTS5 keeps for user_bill_text; they are changed through
// that table and not directly.
const QStringList &indexTables()
{
    static const QStringList tables { QStringLiteral("user_bill_text_data"),
        QStringLiteral("user_bill_text_idx"), QStringLiteral("user_bill_text_content"),
        QStringLiteral("user_bill_text_config") };
    return tables;
}

QStringList folders()
{
    return { AutoInbox::dir(), StorageService::exportImageCacheDir(), NetworkImageCache::defaultDirectory() };
}

namespace {
// One database body: every table or none.
bool eraseRowsOn(SqlConnection &c, const QString &userId)
{
    return c.transaction([&] {
        // The tables this database really has, looked up first because a DELETE on a missing one
        // would fail and undo the whole transaction.
        QSet<QString> names;
        for (const Json &t : c.rawQuery(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
            names.insert(fromStd(t.value("name", std::string())));
        // The remarks of the bills that stay, indexed before the rest go.
        remark_tokenizer::catchUp(c);
        // A temporary table lives as long as its connection, so one left from before would make
        // the CREATE fail.
        c.execute(QStringLiteral("DROP TABLE IF EXISTS temp.erase_books"));
        // The primary key together with INSERT OR IGNORE lists a book once, even when several rows
        // of user_book2 name it.
        c.execute(QStringLiteral("CREATE TEMP TABLE erase_books (bookid INTEGER PRIMARY KEY)"));
        // Without user_book2 the list stays empty; the conditions on it then match nothing and
        // only those on the user's id delete rows.
        if (names.contains(QStringLiteral("user_book2")))
            c.execute(QStringLiteral("INSERT OR IGNORE INTO erase_books SELECT bookid FROM user_book2 "
                                     "WHERE userid = ? OR memberid = ?"),
                { userId, userId });
        for (const UserTable &t : userTables()) {
            const QString table = QString::fromLatin1(t.table);
            // A file of an older version may lack a table.
            if (!names.contains(table))
                continue;
            const QString where = QString::fromLatin1(t.where);
            QVariantList args;
            // One value for each "?": a condition on userid binds the id once, "1 = 1" binds
            // nothing.
            for (qsizetype n = where.count(u'?'); n > 0; --n)
                args << userId;
            c.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where, args);
        }
        // A deleted row stays in the index's older pages until they are
        // merged: merged now, into pages without it.
        if (names.contains(QStringLiteral("user_bill_text")))
            c.execute(QStringLiteral("INSERT INTO user_bill_text (user_bill_text) VALUES ('optimize')"));
        c.execute(QStringLiteral("DROP TABLE temp.erase_books"));
        return true;
    });
}

// Runs only after the rows are gone. The pending marker is not among these keys; run clears it
// last.
void eraseSettings(const QString &userId)
{
    KV::removeUserScope(userId);
    KV::removeSys(AccountManager::kTokenPrefix + userId);
    KV::removeSys(AccountManager::kOldTokenPrefix + userId);
    KV::removeSys(QStringLiteral("login_account"));
}

// Goes on after a folder that cannot be removed, so that the others still go, and reports the
// failure at the end. A folder that does not exist counts as removed, which lets a repeated erase
// succeed.
bool eraseFolders()
{
    bool all = true;
    for (const QString &dir : folders()) {
        QDir d(dir);
        if (d.exists() && !d.removeRecursively()) {
            qWarning().noquote() << "a folder of the deleted account could not be removed:" << dir;
            all = false;
        }
    }
    return all;
}
} // namespace

void markPending(const QString &userId)
{
    // The flush puts the marker on disk before any deletion starts. When it fails, this is only
    // logged and the erase goes on.
    KV::saveSysString(kPendingKey, userId);
    if (!KV::flush())
        qWarning("the erase marker could not be written");
}

QCoro::Task<bool> run(QString userId)
{
    // An empty id would match rows stored with an empty user id.
    if (userId.isEmpty())
        co_return false;
    // When called from finishPending the marker already names this account and is not written
    // again.
    if (KV::getSysString(kPendingKey) != userId)
        markPending(userId);
    // Stays false when the transaction throws, so the settings and folders are left for the next
    // try.
    bool rows = false;
    try {
        auto erase
            = DBProvider::db().run<bool>([userId](SqlConnection &c) { return eraseRowsOn(c, userId); });
        rows = co_await std::move(erase);
    } catch (const std::exception &e) {
        qWarning().noquote() << "erasing the user's rows failed:" << e.what();
    }
    if (!rows)
        co_return false; // the marker stays: the next start tries again
    eraseSettings(userId);
    const bool cleared = eraseFolders();
    // With a folder left over the marker stays, and the next start runs the whole erase again; the
    // rows and settings already removed do no harm to that.
    if (cleared)
        KV::removeSys(kPendingKey);
    // Writes out the removed settings and, when it was cleared, the marker's removal.
    KV::flush();
    co_return cleared;
}

QCoro::Task<bool> finishPending()
{
    const std::optional<QString> pending = KV::getSysString(kPendingKey);
    // No marker is the normal start and counts as success.
    if (!pending || pending->isEmpty())
        co_return true;
    qInfo().noquote() << "finishing the erase of a deleted account";
    co_return co_await run(*pending);
}

} // namespace AccountErase
