#include "core/chooser/bank_list_loader.h"

#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "database/bank_dao.h"
#include "utils/logger/logger.h"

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

QCoro::Task<std::optional<QList<Bank>>> BankListLoader::loadFromDB(QString bankType)
{
    try {
        QStringList where;
        where << QStringLiteral("type2");
        QVariantList args;
        // A null text would bind as NULL and match no ordinary bank.
        args << (bankType.isNull() ? QStringLiteral("") : bankType);
        BankDao dao;
        auto read = dao.listAll(where, args);
        const std::vector<Bank> rows = co_await std::move(read);
        co_return convertList(QList<Bank>(rows.begin(), rows.end()), bankType, false);
    } catch (const std::exception &e) {
        loge(QStringLiteral("BankListLoader: reading the banks failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

bool BankListLoader::needRefresh()
{
    return isExpired(refreshKey(), kRefreshLimitMs);
}

QCoro::Task<std::optional<QList<Bank>>> BankListLoader::loadFromAPI(QString bankType)
{
    const APIResult<QList<Bank>> r = co_await AssetAPI().bankList();
    if (!r.isSuccess() || !r.data)
        co_return std::nullopt;
    std::vector<Bank> rows(r.data->begin(), r.data->end());
    try {
        co_await BankDao().saveAll(std::move(rows), true);
    } catch (const std::exception &e) {
        loge(QStringLiteral("BankListLoader: saving the banks failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    recordExpire(refreshKey());
    co_return convertList(*r.data, bankType, true);
}

QCoro::Task<std::optional<QList<Bank>>> BankListLoader::search(QString text)
{
    try {
        const std::vector<Bank> rows = co_await BankDao().search(text);
        co_return QList<Bank>(rows.begin(), rows.end());
    } catch (const std::exception &e) {
        loge(QStringLiteral("BankListLoader: searching the banks failed"), QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}
