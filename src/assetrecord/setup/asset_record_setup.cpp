#include "assetrecord/setup/asset_record_setup.h"

#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/network/api/asset_line_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"

bool AssetRecordSetup::isSetUp()
{
    return KV::getUserInt(QStringLiteral("asset_record_init_time"), 0).value_or(0) > 10086;
}

QCoro::Task<Result<qint64>> AssetRecordSetup::init()
{
    const QString userId = SessionContext::instance().loginUserId();
    // Outside the page's scope: a set-up the server made is recorded here
    // even when the page has closed before the reply.
    auto call = WriteService::send([userId] { return AssetLineAPI().init(userId); });
    auto reply = co_await std::move(call);
    if (!reply)
        co_return reply.failure();
    KV::saveUserInt(QStringLiteral("asset_record_init_time"), reply.value());
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    co_return reply.value();
}
