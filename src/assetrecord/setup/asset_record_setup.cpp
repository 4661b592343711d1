#include "assetrecord/setup/asset_record_setup.h"

#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_line_api.h"
#include "core/session/session_context.h"

#include <QPointer>

bool AssetRecordSetup::isSetUp()
{
    return KV::getUserInt(QStringLiteral("asset_record_init_time"), 0).value_or(0) > 10086;
}

QCoro::Task<Result<qint64>> AssetRecordSetup::init()
{
    QPointer<AssetRecordSetup> self = this;
    const QString userId = SessionContext::instance().loginUserId();
    auto call = serverResult([userId] { return AssetLineAPI().init(userId); });
    auto reply = co_await std::move(call);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!reply)
        co_return reply.failure();
    KV::saveUserInt(QStringLiteral("asset_record_init_time"), reply.value());
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    co_return reply.value();
}
