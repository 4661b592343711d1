#include "core/card/submit_card_presenter_impl.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/card_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/card_dao.h"

#include <QDebug>
#include <QPointer>

SubmitCardPresenterImpl::SubmitCardPresenterImpl(SubmitCardView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

namespace {
QCoro::Task<bool> storeCard(Card card)
{
    co_return co_await CardDao().insertOrReplace(std::move(card));
}
} // namespace

QCoro::Task<> SubmitCardPresenterImpl::startSubmit(Card card)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const Json map = card.toJson();
    // The server's copy is stored and announced whether or not the editor is
    // still open. A copy that cannot be stored is said so by the write and
    // still closes the editor: the server holds the card, and sending it
    // again would add a second one.
    auto write = WriteService::submit(
        "card", [userId, map] { return CardAPI().submit(userId, map); },
        [](Card saved) { return storeCard(std::move(saved)); },
        [](const Card &, bool) { EventBus::instance().sendEvent(QStringLiteral("card.submit")); });
    const Result<Card> saved = co_await std::move(write);
    if (!self || saved.cancelled() || !_view)
        co_return;
    const bool accepted = saved || saved.failure().kind == Failure::Kind::Table;
    _view->onSubmitFinished(accepted);
}

QCoro::Task<bool> CardSortPresenter::save(std::vector<Card> cards)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    QList<qint64> ids;
    for (const Card &c : cards)
        ids << c.id.value_or(-1);
    auto write = WriteService::submit(
        "card order", [userId, ids] { return CardAPI().reorder(userId, ids); },
        [cards](EmptyValue) { return CardDao().reOrder(cards); },
        [](EmptyValue, std::monostate) { EventBus::instance().sendEvent(QStringLiteral("card.submit")); });
    const Result<EmptyValue> saved = co_await std::move(write);
    co_return self &&saved;
}
