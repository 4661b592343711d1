#include "modules/account_erase.h"

#include "app/server.h"
#include "common/time/clock.h"
#include "modules/shelf_sql.h"
#include "store/store.h"
#include "util/secrets.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// The one column `name` of every row.
QStringList column(Sql &sql, const QString &name, const QString &statement, const QVariantList &binds)
{
    QStringList out;
    for (const Row &r : sql.select(statement, binds))
        out << r.value(name).toString();
    return out;
}

} // namespace

void AccountErase::eraseUser(ServerContext &ctx, Sql &sql, const QString &userId)
{
    // Books they own go with them, whoever else wrote in them: a book
    // without its owner has nobody to invite, clear or delete it.
    for (const QString &book : column(sql, QStringLiteral("bookid"),
             QStringLiteral("SELECT bookid FROM book WHERE owner = ?"), { userId })) {
        const QString shelf = QStringLiteral("b:") + book;
        for (const char *table : { "sync_bill", "sync_gone", "category", "category_seeded" })
            sql.exec(QStringLiteral("DELETE FROM %1 WHERE shelf = ?").arg(QLatin1String(table)), { shelf });
        for (const char *table : { "book_member", "book_invite", "tag", "book" })
            sql.exec(QStringLiteral("DELETE FROM %1 WHERE bookid = ?").arg(QLatin1String(table)),
                { book.toLongLong() });
    }

    // Their bills in other people's books: tombstones with nothing of theirs.
    const qint64 now = nowSeconds();
    for (const QString &id : column(sql, QStringLiteral("id"),
             QStringLiteral("SELECT id FROM sync_bill WHERE userid = ? AND deleted = 0"), { userId }))
        sql.exec(QStringLiteral("UPDATE sync_bill SET deleted = 1, seq = ?, changed_at = ? WHERE id = ?"),
            { nextChange(sql), now, id.toLongLong() });
    sql.exec(
        QStringLiteral("UPDATE sync_bill SET userid = '', body = '{}', pushed_by = NULL WHERE userid = ?"),
        { userId });
    // Categories they added to someone else's book stay for the bills that use
    // them; the book's owner holds them now.
    sql.exec(QStringLiteral("UPDATE category SET userid = (SELECT owner FROM book WHERE book.bookid = "
                            "category.bookid) WHERE userid = ?"),
        { userId });
    sql.exec(QStringLiteral("DELETE FROM book_member WHERE userid = ?"), { userId });

    const QDir files(ctx.config.filesDir());
    QStringList gone = column(sql, QStringLiteral("stored_name"),
        QStringLiteral("SELECT stored_name FROM stored_files WHERE user_id = ?"), { userId });
    sql.exec(QStringLiteral("DELETE FROM stored_files WHERE user_id = ?"), { userId });
    QStringList parts;
    for (const QString &id : column(sql, QStringLiteral("id"),
             QStringLiteral("SELECT id FROM part_uploads WHERE user_id = ?"), { userId }))
        parts << QStringLiteral("parts/") + Secrets::digest(id);
    sql.exec(QStringLiteral("DELETE FROM part_uploads WHERE user_id = ?"), { userId });
    sql.exec(QStringLiteral("DELETE FROM upload_tokens WHERE user_id = ?"), { userId });

    if (const auto r = sql.one(QStringLiteral("SELECT email FROM users WHERE id = ?"), { userId });
        r && !r->value(QStringLiteral("email")).toString().isEmpty()) {
        for (const char *table : { "verify_codes", "code_requests", "address_locks" })
            sql.exec(QStringLiteral("DELETE FROM %1 WHERE email = ?").arg(QLatin1String(table)),
                { r->value(QStringLiteral("email")) });
    }
    sql.exec(QStringLiteral("DELETE FROM users WHERE id = ?"), { userId });

    sql.atEnd([files, gone, parts] {
        for (const QString &name : gone)
            QFile::remove(files.filePath(name));
        for (const QString &dir : parts)
            QDir(files.filePath(dir)).removeRecursively();
    });
}
