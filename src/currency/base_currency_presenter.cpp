#include "currency/base_currency_presenter.h"

#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/network/api/user_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"

#include <QPointer>

QString BaseCurrencyPresenter::current()
{
    return SessionContext::instance().baseCurrency();
}

namespace {
// Runs on when the page or the loading dialog is gone: the server holds the
// new code, so this device must follow it.
QCoro::Task<Done> writeBaseCurrency(QString uid, QString code)
{
    const Json configs { { BaseCurrencyPresenter::kConfigKey, toStd(code) } };
    auto call = WriteService::send([uid, configs] { return UserAPI().updateConfig(uid, configs); });
    const Result<EmptyValue> result = co_await std::move(call);
    if (!result)
        co_return result.failure();
    // The setting publishes the code to the session context, whose signal
    // every view of the base currency follows.
    UserApiConfigs::updateBaseCurrency(code);
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
    // Spelled out: a bare monostate would land in the task promise's own empty state.
    co_return Done(std::monostate {});
}
} // namespace

QCoro::Task<Done> BaseCurrencyPresenter::changeTo(QString code)
{
    QPointer self = this;
    auto write = writeBaseCurrency(SessionContext::instance().loginUserId(), std::move(code));
    const Done done = co_await std::move(write);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return done;
}
