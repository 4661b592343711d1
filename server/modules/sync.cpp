// "syncv2/pull", "bill/syncall" and "tag/syncall": the three operations of
// synchronisation, over the bills and tags kept by SyncStore.
#include "common/records/push_limits.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/shelf_sql.h"
#include "modules/shelf_time.h"
#include "modules/sync_store.h"

namespace {

Reply answer(ShelfReply r)
{
    if (r.ec != 200)
        return fail(r.ec, r.em);
    Reply out = ok(r.data);
    out.dataText = std::move(r.dataText);
    return out;
}

Reply pull(Call &c)
{
    SyncStore::PullCursor cursor;
    cursor.lastTimes = parseJsonOrDiscarded(c.field("lasttimes"));
    if (!cursor.lastTimes.is_object())
        return fail(ErrorCode::kBadRequest, QStringLiteral("lasttimes"));
    const std::optional<qint64> book = fieldInt(c.field("bookid"));
    const std::optional<qint64> offset = c.has("pageoffset") ? fieldInt(c.field("pageoffset")) : qint64(0);
    if (!book || !offset)
        return fail(ErrorCode::kBadRequest, QStringLiteral("cursor"));
    cursor.bookId = *book;
    cursor.pageOffset = *offset;
    if (c.has("pagesign"))
        cursor.pageSign = c.field("pagesign");
    cursor.tokenDigest = c.tokenDigest;
    return answer(SyncStore::pull(c.db(), c.userId, cursor, shelfNowSeconds(c)));
}

Reply pushBills(Call &c)
{
    // A token still to be read is read before anything is answered: a
    // malformed push of a signed-out device is answered as signed out.
    const auto refuse = [&c](int ec, const QString &em) {
        if (c.tokenPending)
            if (std::optional<Reply> refused = c.lookUpToken(c.db()))
                return *refused;
        return fail(ec, em);
    };
    const Json v = parseJsonOrDiscarded(c.field("v"));
    if (!v.is_object() || !v.contains("bills") || !v["bills"].is_object())
        return refuse(ErrorCode::kBadRequest, QStringLiteral("参数错误"));
    const Json &b = v["bills"];
    Json changed = Json::array();
    if (b.contains("changelist")) {
        if (!b["changelist"].is_string())
            return refuse(ErrorCode::kBadRequest, QStringLiteral("changelist"));
        changed = parseJsonOrDiscarded(fromStd(b["changelist"].get<std::string>()));
        if (!changed.is_array())
            return refuse(ErrorCode::kBadRequest, QStringLiteral("changelist"));
    }
    std::vector<qint64> deleted;
    if (b.contains("dellist")) {
        if (!b["dellist"].is_array())
            return refuse(ErrorCode::kBadRequest, QStringLiteral("dellist"));
        for (const Json &id : b["dellist"]) {
            if (!id.is_number_integer())
                return refuse(ErrorCode::kBadRequest, QStringLiteral("dellist"));
            deleted.push_back(id.get<qint64>());
        }
    }
    if (changed.size() + deleted.size() > size_t(PushLimits::kBillsPerPush))
        return refuse(
            ErrorCode::kTooLarge, QStringLiteral("一次最多同步%1条账单").arg(PushLimits::kBillsPerPush));
    // On PostgreSQL the token is read in the push's first round trip.
    std::optional<Reply> refused;
    const SyncStore::TokenToRead token { c.tokenDigest, nowSeconds(),
        [&](const std::optional<std::pair<QString, qint64>> &row) -> std::optional<QString> {
            refused = c.takeToken(
                row ? std::optional<Call::TokenRow>({ row->first, row->second }) : std::nullopt, c.db());
            if (refused)
                return std::nullopt;
            return c.userId;
        } };
    ShelfReply pushed = SyncStore::pushBills(c.db(), c.userId, changed, deleted, shelfNowSeconds(c),
        c.tokenDigest, true, c.tokenPending ? &token : nullptr);
    if (refused)
        return *refused;
    return answer(std::move(pushed));
}

Reply tagSync(Call &c)
{
    const std::optional<qint64> last = c.has("lasttime") ? fieldInt(c.field("lasttime")) : qint64(0);
    const std::optional<qint64> page = c.has("page") ? fieldInt(c.field("page")) : qint64(0);
    if (!last || !page || *page < 0 || *page > 100000)
        return fail(ErrorCode::kBadRequest, QStringLiteral("page"));
    return answer(SyncStore::tagPage(c.db(), c.userId, *last, int(*page)));
}

const ModuleInstaller install("sync", [](OperationTable &t) {
    t.add(QStringLiteral("syncv2/pull"), Access::SignedIn, Store::Kind::Read, pull);
    t.addReadingToken(QStringLiteral("bill/syncall"), Store::Kind::Write, pushBills);
    t.add(QStringLiteral("tag/syncall"), Access::SignedIn, Store::Kind::Read, tagSync);
});

} // namespace
