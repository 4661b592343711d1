#include "core/chooser/asset_type_list_loader.h"

#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_api.h"
#include "core/network/api_environment.h"
#include "database/asset_type_dao.h"

#include <QPointer>

#include <vector>

AssetTypeSheetItems AssetTypeListLoader::filterData(const QList<AssetTypeWrapper> &list)
{
    AssetTypeSheetItems out { std::nullopt };
    for (const AssetTypeGroup &g : AssetTypeGroup::group(list))
        out.append(g);
    return out;
}

QCoro::Task<Result<AssetTypeSheetItems>> AssetTypeListLoader::loadFromDB()
{
    AssetTypeDao dao;
    auto read = tableResult(dao.listAll());
    Result<std::vector<AssetTypeWrapper>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return filterData(QList<AssetTypeWrapper>(rows.value().begin(), rows.value().end()));
}

QString AssetTypeListLoader::requestLanguage()
{
    const ApiEnvironment &env = ApiEnvironment::current();
    const QString language = env.languageCode ? env.languageCode() : QString();
    const QString country = env.countryCode ? env.countryCode() : QString();
    return country.isEmpty() ? language : language + QLatin1Char('_') + country;
}

bool AssetTypeListLoader::needRefresh(int itemCount)
{
    // A list stored before its language was kept is taken as it is.
    const std::optional<QString> stored = KV::getUserString(languageKey());
    return itemCount <= 1 || isExpired(refreshKey(), kRefreshLimitMs)
        || (stored && *stored != requestLanguage());
}

QCoro::Task<Result<AssetTypeSheetItems>> AssetTypeListLoader::loadFromAPI()
{
    QPointer self = this;
    // The language the request names, as it is sent.
    const QString language = requestLanguage();
    auto call = serverResult([] { return AssetAPI().typeList(); });
    Result<QList<AssetTypeWrapper>> reply = co_await std::move(call);
    if (!self || !reply)
        co_return reply ? Failure { Failure::Kind::Cancelled, std::nullopt, QString() } : reply.failure();
    // Written before the time is recorded: a failed write is tried again on
    // the next opening instead of hiding behind a fresh refresh time.
    std::vector<AssetTypeWrapper> rows(reply.value().begin(), reply.value().end());
    AssetTypeDao dao;
    auto write = tableResult(dao.saveAll(std::move(rows), true));
    const Done saved = co_await std::move(write);
    if (!saved)
        co_return saved.failure();
    recordExpire(refreshKey());
    KV::saveUserString(languageKey(), language);
    co_return filterData(reply.value());
}
