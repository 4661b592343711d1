#include "core/card/submit_card_presenter_impl.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/card_api.h"
#include "core/session/session_context.h"
#include "database/card_dao.h"

#include <QDebug>
#include <QPointer>

SubmitCardPresenterImpl::SubmitCardPresenterImpl(SubmitCardView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

QCoro::Task<> SubmitCardPresenterImpl::startSubmit(Card card)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const Json map = card.toJson();
    // Built before the co_await: GCC 12 mis-builds lambdas inside it.
    auto call = serverResult([userId, map] { return CardAPI().submit(userId, map); });
    const Result<Card> saved = co_await std::move(call);
    if (!self || saved.cancelled())
        co_return;
    if (!saved) {
        if (_view)
            _view->onSubmitFinished(false);
        co_return;
    }
    bool written = false;
    try {
        CardDao dao;
        written = co_await dao.insertOrReplace(saved.value());
    } catch (const std::exception &e) {
        qWarning().noquote() << "银行卡本地保存失败" << e.what();
    }
    if (written)
        EventBus::instance().sendEvent(QStringLiteral("card.submit"));
    if (self && _view)
        _view->onSubmitFinished(true);
}

QCoro::Task<bool> CardSortPresenter::save(std::vector<Card> cards)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    QList<qint64> ids;
    for (const Card &c : cards)
        ids << c.id.value_or(-1);
    auto call = serverResult([userId, ids] { return CardAPI().reorder(userId, ids); });
    const Result<EmptyValue> sent = co_await std::move(call);
    if (!self || !sent)
        co_return false;
    try {
        CardDao dao;
        co_await dao.reOrder(std::move(cards));
    } catch (const std::exception &e) {
        qWarning().noquote() << "银行卡排序保存失败" << e.what();
        co_return false;
    }
    EventBus::instance().sendEvent(QStringLiteral("card.submit"));
    co_return true;
}
