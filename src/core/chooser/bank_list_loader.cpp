/*
 * Loads banks from the local table or the server. loadFromDB narrows by type in the query, while
 * loadFromAPI stores the whole reply and narrows the copy in memory with convertList. The refresh
 * time recorded after a successful save is what needRefresh checks.
 */
#include "core/chooser/bank_list_loader.h"

#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "database/bank_dao.h"

#include <QPointer>

#include <vector>

QList<Bank> BankListLoader::convertList(const QList<Bank> &list, const QString &bankType, bool filter)
{
    if (!filter)
        return list;
    QList<Bank> out;
    for (const Bank &b : list)
        if (b.type == bankType)
            out.append(b);
    return out;
}

QCoro::Task<Result<QList<Bank>>> BankListLoader::loadFromDB(QString bankType)
{
    QStringList where;
    where << QStringLiteral("type2");
    QVariantList args;
    // A null text would bind as NULL and match no ordinary bank.
    args << (bankType.isNull() ? QStringLiteral("") : bankType);
    BankDao dao;
    auto read = tableResult(dao.listAll(where, args));
    Result<std::vector<Bank>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return QList<Bank>(rows.value().begin(), rows.value().end());
}

bool BankListLoader::needRefresh()
{
    return isExpired(refreshKey(), kRefreshLimitMs);
}

// bankType is passed by value because it is still needed after the suspensions, when a caller's
// string could be gone.
QCoro::Task<Result<QList<Bank>>> BankListLoader::loadFromAPI(QString bankType)
{
    QPointer self = this;
    auto call = serverResult([] { return AssetAPI().bankList(); });
    Result<QList<Bank>> reply = co_await std::move(call);
    // The loader may be destroyed while the request runs. A good reply then ends as Cancelled and
    // is not stored; a failed one keeps its own failure.
    if (!self || !reply)
        co_return reply ? Failure { Failure::Kind::Cancelled, std::nullopt, QString() } : reply.failure();
    std::vector<Bank> rows(reply.value().begin(), reply.value().end());
    BankDao dao;
    auto write = tableResult(dao.saveAll(std::move(rows), true));
    const Done saved = co_await std::move(write);
    if (!saved)
        co_return saved.failure();
    // Reached only after a successful save, so a failed one leaves the refresh still due.
    recordExpire(refreshKey());
    co_return convertList(reply.value(), bankType, true);
}

QCoro::Task<Result<QList<Bank>>> BankListLoader::search(QString text)
{
    BankDao dao;
    auto read = tableResult(dao.search(text));
    Result<std::vector<Bank>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return QList<Bank>(rows.value().begin(), rows.value().end());
}
