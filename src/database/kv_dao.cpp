/*
 * Keeps one current value per key and stores the book covers on top of that as a JSON array of
 * text. Saving removes the key's rows and inserts the new one; loading goes through findById and
 * treats absent or unusable content as an empty list.
 */
#include "database/kv_dao.h"

#include "core/functions.h"
#include "database/dao_support.h"

const QString KVDao::kTable = QStringLiteral("key_value");
const QString KVDao::kBookCoversKey = QStringLiteral("book_covers");
const QString KVDao::kBookCoversRefresh = QStringLiteral("book_cover_refreshv2");

std::optional<KeyValue> KVDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<KeyValue>(row, [](const Json &r) { return KeyValue::fromJson(r); });
}

QCoro::Task<std::optional<KeyValue>> KVDao::findById(QVariant key)
{
    // In SQL nothing equals NULL, so such a key could match no row; the answer is given without
    // going to the database.
    if (!key.isValid() || key.isNull())
        return ready<std::optional<KeyValue>>(std::nullopt);
    return DBProvider::db().run<std::optional<KeyValue>>([=](SqlConnection &c) -> std::optional<KeyValue> {
        const auto rows
            = c.query(kTable, QStringLiteral("key = ?"), { key }, QStringLiteral("rowid DESC"), 1);
        if (rows.empty())
            return std::nullopt;
        return dao_support::readRecord<KeyValue>(
            rows.front(), [](const Json &r) { return KeyValue::fromJson(r); });
    });
}

QCoro::Task<bool> KVDao::insertOrReplace(std::optional<KeyValue> record)
{
    if (!record)
        return ready<bool>(false);
    const Json row = record->toDbJson();
    // A record without a key binds NULL, so the remove below matches nothing and the insert simply
    // adds a row.
    const QVariant key = record->key ? QVariant(*record->key) : QVariant();
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        // Remove and insert share a transaction, so an insert that throws does not cost the key
        // its old value.
        return c.transaction([&] {
            c.remove(kTable, QStringLiteral("key = ?"), { key });
            return c.insert(kTable, row, true) >= 0;
        });
    });
}

namespace {

QStringList coversOf(const std::optional<KeyValue> &kv)
{
    QStringList out;
    if (!kv || !kv->value)
        return out;
    const Json list = parseJsonOrDiscarded(*kv->value);
    // Text that does not parse is no array either, so it also ends here.
    if (!list.is_array())
        return out;
    for (const Json &e : list) {
        // Entries of another kind are dropped one by one: ["a",3,"b"] gives a and b.
        if (e.is_string())
            out << fromStd(e.get<std::string>());
    }
    return out;
}

} // namespace

QCoro::Task<QStringList> KVDao::loadBookCovers()
{
    auto lookup = findById(kBookCoversKey);
    const std::optional<KeyValue> kv = co_await std::move(lookup);
    co_return coversOf(kv);
}

QCoro::Task<bool> KVDao::saveBookCovers(QStringList covers)
{
    Json list = Json::array();
    for (const QString &c : covers)
        list.push_back(toStd(c));
    KeyValue kv;
    kv.key = kBookCoversKey;
    kv.value = dumpJsonText(list);
    auto save = insertOrReplace(kv);
    const bool ok = co_await std::move(save);
    // The refresh time is marked only after a successful save, so a failed one does not make the
    // old covers look fresh.
    if (ok)
        recordExpire(kBookCoversRefresh);
    co_return ok;
}
