#include "modules/account_bills.h"

#include "common/json/json.h"
#include "common/records/bill.h"
#include "common/rules/account_removal.h"
#include "common/time/clock.h"
#include "modules/shelf_sql.h"
#include "store/store.h"

namespace {

// The account's fields of a stored bill as the rule left them.
void writeBack(Json &body, const Bill &b)
{
    body["assetid"] = b.assetid;
    body["fromid"] = b.fromid;
    body["targetid"] = b.targetid;
    for (const auto &[key, act] : { std::pair { "fromact", &b.fromact }, { "targetact", &b.targetact } }) {
        if (*act)
            body[key] = toStd(**act);
        else
            body.erase(std::string(key));
    }
}

} // namespace

int AccountBills::accountDeleted(Sql &sql, const QString &userId, qint64 accountId)
{
    const qint64 now = nowSeconds();
    int removed = 0;
    // The id as text narrows the rows to read; the rule decides.
    for (const Row &r :
        sql.select(
            QStringLiteral("SELECT id, body FROM sync_bill WHERE userid = ? AND deleted = 0 AND body LIKE ?"),
            { userId, QStringLiteral("%") + QString::number(accountId) + QStringLiteral("%") })) {
        Json body = parseJsonOrDiscarded(r.value(QStringLiteral("body")).toString());
        std::optional<Bill> bill = body.is_object() ? Bill::fromJson(body) : std::nullopt;
        if (!bill)
            continue;
        if (AccountRemoval::removesBill(*bill, accountId)) {
            sql.exec(QStringLiteral("UPDATE sync_bill SET deleted = 1, seq = ?, changed_at = ? WHERE id = ?"),
                { nextChange(sql), now, r.value(QStringLiteral("id")) });
            ++removed;
        } else if (AccountRemoval::detach(*bill, accountId)) {
            writeBack(body, *bill);
            sql.exec(QStringLiteral("UPDATE sync_bill SET body = ?, seq = ?, changed_at = ? WHERE id = ?"),
                { dumpJsonText(body), nextChange(sql), now, r.value(QStringLiteral("id")) });
        }
    }
    return removed;
}
