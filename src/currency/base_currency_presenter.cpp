#include "currency/base_currency_presenter.h"

#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/user_api.h"
#include "core/session/session_context.h"

#include <QPointer>

QString BaseCurrencyPresenter::current()
{
    return SessionContext::instance().baseCurrency();
}

QCoro::Task<Done> BaseCurrencyPresenter::changeTo(QString code)
{
    QPointer self = this;
    const QString uid = SessionContext::instance().loginUserId();
    const Json configs { { kConfigKey, toStd(code) } };
    auto call = serverResult([uid, configs] { return UserAPI().updateConfig(uid, configs); });
    const Result<EmptyValue> result = co_await std::move(call);
    if (!self || !result)
        co_return result ? Done(std::monostate {}) : Done(result.failure());
    // The setting publishes the code to the session context, whose signal
    // every view of the base currency follows.
    UserApiConfigs::updateBaseCurrency(code);
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    // Spelled out: a bare monostate would land in the task promise's own empty state.
    co_return Done(std::monostate {});
}
