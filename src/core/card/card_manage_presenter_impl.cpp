/*
 * Holds all the user's cards in memory, derives the shown cards and the type counts from them, and
 * fills them from the local table and the server. An automatic refresh shows the local cards first
 * and asks the server only when needed; a refresh by the user goes straight to the server. A new
 * list passes through _onGetList, which rebuilds both derived lists before the view is told.
 * Deletion edits the lists in place once the write has succeeded. Refresh and deletion check a
 * QPointer to the presenter after their waits, before touching members.
 */
#include "core/card/card_manage_presenter_impl.h"

#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/network/api/card_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/card_dao.h"

#include <QDebug>
#include <QPointer>

namespace card_manage_presenter_detail {
QCoro::Task<std::vector<Card>> readLocal(QString userId)
{
    CardDao dao;
    CardDao::ListOptions options;
    // Rows are ordered by sort, and createtime decides between equal values.
    options.orderCols = std::vector<OrderByCol> { { QStringLiteral("sort"), true },
        { QStringLiteral("createtime"), false } };
    const QStringList wheres { QStringLiteral("userid") };
    const QVariantList args { userId };
    co_return co_await dao.listAll(wheres, args, options);
}
} // namespace card_manage_presenter_detail

CardManagePresenterImpl::CardManagePresenterImpl(ICardManageView *view, QObject *parent)
    : Presenter(parent)
    , _view(view)
{
}

QCoro::Task<> CardManagePresenterImpl::refreshAuto()
{
    co_await _doRefresh(false);
}

QCoro::Task<> CardManagePresenterImpl::refreshByUser()
{
    co_await _doRefresh(true);
}

QCoro::Task<> CardManagePresenterImpl::_doRefresh(bool force)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    if (!force) {
        std::vector<Card> local;
        try {
            local = co_await card_manage_presenter_detail::readLocal(userId);
        } catch (const std::exception &e) {
            // A failed read is only logged. The list goes on empty, so a view that reports itself
            // empty leads to the server call below.
            qWarning().noquote() << "银行卡本地读取失败" << e.what();
        }
        if (!self)
            co_return;
        _onGetList(std::move(local), false);
        // Without a view the cards count as shown, and only an expired key leads to the server.
        const bool showsCards = !_view || !_view->isEmptyList();
        if (showsCards && !isExpired(QString::fromLatin1(kRefreshKey), kRefreshMs))
            co_return;
    }
    if (!SessionContext::instance().signedIn()) {
        // A user's refresh still gets its answer when signed out. An automatic one stays silent,
        // as the view was already told of the local cards.
        if (force && _view)
            _view->onGetList(true);
        co_return;
    }
    // The call is built before the co_await: GCC 12 mis-builds lambdas inside it.
    auto call = serverResult([userId] { return CardAPI().list(userId); });
    const Result<QList<Card>> fetched = co_await std::move(call);
    if (!self || fetched.cancelled())
        co_return;
    // A failed fetch keeps the cards already held and leaves the refresh key as it was.
    if (!fetched) {
        if (_view)
            _view->onGetList(true);
        co_return;
    }
    std::vector<Card> cards(fetched.value().begin(), fetched.value().end());
    // Passes a copy, because the same cards are then moved into the save. The save is not awaited,
    // so the view need not wait for the table.
    _onGetList(cards, true);
    fireAndForget(_saveList(std::move(cards)), "save card list");
}

QCoro::Task<> CardManagePresenterImpl::_saveList(std::vector<Card> cards)
{
    const QString userId = SessionContext::instance().loginUserId();
    CardDao dao;
    const QStringList wheres { QStringLiteral("userid") };
    const QVariantList args { userId };
    // The old rows go first; saving alone would leave cards the server no longer lists.
    co_await dao.deleteAll(wheres, args);
    co_await dao.saveAll(std::move(cards));
    // Recorded last: if either write throws, the key keeps its old time and does not claim a
    // refresh that was not stored.
    recordExpire(QString::fromLatin1(kRefreshKey));
}

void CardManagePresenterImpl::_onGetList(std::optional<std::vector<Card>> list, bool afterServer)
{
    // Without a value the held cards stay, and the derived lists are still rebuilt.
    if (list)
        _all = std::move(*list);
    _filterTypes();
    _filterList();
    if (_view)
        _view->onGetList(afterServer);
}

void CardManagePresenterImpl::_filterTypes()
{
    std::vector<std::pair<int, int>> counts;
    if (!_all.empty())
        counts.emplace_back(-1, int(_all.size()));
    for (const Card &c : _all) {
        // The search starts after the leading -1 entry, which holds the total. Cards of types 2,
        // 0, 2 give (-1, 3), (2, 2), (0, 1).
        auto it = std::find_if(counts.begin() + (counts.empty() ? 0 : 1), counts.end(),
            [&c](const std::pair<int, int> &e) { return e.first == c.type; });
        if (it == counts.end())
            counts.emplace_back(c.type, 1);
        else
            ++it->second;
    }
    _typeCounts = std::move(counts);
}

void CardManagePresenterImpl::_filterList()
{
    _shown.clear();
    for (const Card &c : _all) {
        // No type and -1 both mean all cards. The first test also keeps an absent type from being
        // dereferenced.
        if (_currentType.value_or(-1) == -1 || c.type == *_currentType)
            _shown.push_back(c);
    }
}

void CardManagePresenterImpl::changeType(std::optional<int> type)
{
    _currentType = type;
    _filterList();
}

namespace {
// A free function, so the local deletion does not depend on the presenter still being there.
QCoro::Task<> removeLocalCard(qint64 id)
{
    co_await CardDao().deleteByKey(id);
}
} // namespace

QCoro::Task<bool> CardManagePresenterImpl::deleteCard(Card card)
{
    QPointer self = this;
    const QString userId = SessionContext::instance().loginUserId();
    const qint64 id = card.id.value_or(-1);
    // The local row goes once the server took the deletion, list or no list.
    auto write = WriteService::submit(
        "card delete", [userId, id] { return CardAPI().deleteCard(userId, id); },
        [id](Card) { return removeLocalCard(id); }, [](const Card &, std::monostate) {});
    const Result<Card> removed = co_await std::move(write);
    // False also comes back when the presenter was destroyed during the wait, whatever the server
    // answered.
    if (!self || !removed)
        co_return false;
    const auto sameId = [id](const Card &c) { return c.id.value_or(-1) == id; };
    // Both vectors hold their own copies, so the card must be erased from each.
    std::erase_if(_all, sameId);
    std::erase_if(_shown, sameId);
    // When the last card of the chosen type goes, the choice returns to all types. This reads
    // _all, so it must follow the erase.
    if (_shown.empty()) {
        _currentType = -1;
        _filterList();
    }
    _filterTypes();
    if (_view)
        _view->onDelete();
    co_return true;
}
