/*
 * Keeps account groups and their members in step between the server and the local tables, and
 * holds the ticks of the member sheet. A change runs as a free coroutine in asset_group_detail
 * that takes plain values instead of the presenter, so it can finish after the page has closed.
 * The presenter method awaits it, checks that it still exists itself, and hands the outcome to
 * afterWrite, which reads the lists again. The lists are filled by loadLocal alone; loadFromAPI
 * stores what the server sent and then goes through it too.
 */
#include "core/asset/asset_group_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_group_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "utils/logger/logger.h"

#include <QPointer>
#include <algorithm>

namespace asset_group_detail {
// Shared by the page's own reload and by storeServerCopy, so a write that stored fresh groups also
// restarts the period needsServer looks at.
const QString kRefreshKey = QStringLiteral("AssetGroupListRefresh");

// A missing group id and an empty one both mean that the account is in no group.
bool ungrouped(const Asset &a)
{
    return a.groupId.value_or(QString()).isEmpty();
}
} // namespace asset_group_detail

// Length is judged before duplicates, on the trimmed text: "  ab " counts as 2 and is too short,
// while 3 and 32 are both accepted. Names are compared exactly, so a difference in case makes
// another name.
AssetGroupPresenter::NameCheck AssetGroupPresenter::checkName(
    const QString &name, const std::vector<AssetGroup> &groups, const QString &editingId)
{
    const QString n = name.trimmed();
    if (n.size() < 3)
        return NameCheck::tooShort;
    if (n.size() > 32)
        return NameCheck::tooLong;
    // A group being renamed must not clash with itself, hence the id test; with an empty
    // `editingId` any group of that name is a clash.
    for (const AssetGroup &g : groups)
        if (g.name == n && (editingId.isEmpty() || g.id != editingId))
            return NameCheck::exists;
    return NameCheck::ok;
}

// Returns copies. An empty `groupId` gives the ungrouped accounts, because a missing id is read as
// empty.
std::vector<Asset> AssetGroupPresenter::assetsOf(const QString &groupId) const
{
    std::vector<Asset> out;
    for (const Asset &a : assets)
        if (a.groupId.value_or(QString()) == groupId)
            out.push_back(a);
    // Stable, so accounts with equal sort values keep the type order loadLocal gave them.
    std::stable_sort(out.begin(), out.end(), [](const Asset &a, const Asset &b) { return a.sort < b.sort; });
    return out;
}

// Reads the `groups` member, so it tells something useful only after loadLocal has run. A user
// without groups gets true each time, whatever the age of the last reload; otherwise the limit is
// 7200000 ms, two hours.
bool AssetGroupPresenter::needsServer() const
{
    return groups.empty() || isExpired(asset_group_detail::kRefreshKey, kRefreshMs);
}

// Fills `groups` and `assets` from the local tables. A read that fails leaves the list it was
// meant for as it was, and the other is still attempted.
QCoro::Task<> AssetGroupPresenter::loadLocal()
{
    // The presenter can be destroyed during any co_await below. The QPointer is null then, and
    // members must not be touched after that.
    QPointer<AssetGroupPresenter> self = this;
    // Taken once, so both reads are for the same user even if the login changes in between.
    const QString userId = SessionContext::instance().loginUserId();
    auto g = co_await tableResult(AssetGroupDao().listAllGroups(userId));
    if (!self)
        co_return;
    if (g)
        groups = std::move(g.value());
    auto a = co_await tableResult(AssetDao().listAllAssets(userId, -1));
    if (!self)
        co_return;
    if (a) {
        assets = std::move(a.value());
        std::stable_sort(assets.begin(), assets.end(),
            [](const Asset &x, const Asset &y) { return Asset::sortAssetByType(x, y) < 0; });
    }
    // With groups at hand, the next refresh() goes straight to the server. The flag is only raised
    // here; afterWrite is what lowers it.
    if (!groups.empty())
        loadFromServer = true;
}

// Groups first, then accounts, each stored before loadLocal shows them. Failures are not reported:
// the page then shows what the tables already hold.
QCoro::Task<> AssetGroupPresenter::loadFromAPI()
{
    QPointer<AssetGroupPresenter> self = this;
    const QString userId = SessionContext::instance().loginUserId();
    auto listCall = backgroundResult([userId] { return AssetGroupAPI().list(userId); });
    auto list = co_await std::move(listCall);
    if (!self)
        co_return;
    if (list) {
        std::vector<AssetGroup> fresh(list.value().begin(), list.value().end());
        auto saved = co_await tableResult(AssetGroupDao().saveGroups(std::move(fresh)));
        if (!self)
            co_return;
        // The period restarts only when the groups were really stored; after a failed call or save
        // the list stays as stale as it was, and a later check asks again.
        if (saved) {
            loadFromServer = true;
            recordExpire(asset_group_detail::kRefreshKey);
        }
    }
    // The accounts are reloaded whatever the groups gave.
    auto accountsCall = backgroundResult([userId] { return AssetAPI().list(userId, -1); });
    auto accounts = co_await std::move(accountsCall);
    if (!self)
        co_return;
    if (accounts) {
        std::vector<Asset> rows(accounts.value().assets.begin(), accounts.value().assets.end());
        // The outcome is not looked at, since loadLocal below reads whatever rows the table has.
        co_await tableResult(AssetDao().savePreviewList(userId, std::move(rows), -1));
        if (!self)
            co_return;
    }
    co_await loadLocal();
}

// loadLocal may raise `loadFromServer` on the way, but that counts for the next call; in this one
// needsServer decides whether the server is asked as well.
QCoro::Task<> AssetGroupPresenter::refresh()
{
    QPointer<AssetGroupPresenter> self = this;
    if (loadFromServer) {
        co_await loadFromAPI();
        co_return;
    }
    co_await loadLocal();
    // `self` has to be tested first, because needsServer reads members.
    if (self && needsServer())
        co_await loadFromAPI();
}

namespace asset_group_detail {
// After a change the server took: its groups and accounts, stored here. A
// write runs it whether or not the group page is still open.
QCoro::Task<> storeServerCopy(QString userId)
{
    // Failures in here stay silent: the server has already taken the change, so a reload that
    // fails must not make the write look refused.
    auto listCall = WriteService::send([userId] { return AssetGroupAPI().list(userId); });
    auto list = co_await std::move(listCall);
    if (list) {
        std::vector<AssetGroup> fresh(list.value().begin(), list.value().end());
        auto saved = co_await tableResult(AssetGroupDao().saveGroups(std::move(fresh)));
        if (saved)
            recordExpire(kRefreshKey);
    }
    // The accounts are reloaded whatever the groups gave.
    auto accountsCall = WriteService::send([userId] { return AssetAPI().list(userId, -1); });
    auto accounts = co_await std::move(accountsCall);
    if (accounts) {
        std::vector<Asset> rows(accounts.value().assets.begin(), accounts.value().assets.end());
        co_await tableResult(AssetDao().savePreviewList(userId, std::move(rows), -1));
    }
}

// The row stored is the group from the server's reply, not the name that was typed. The event goes
// out only once that row is in the table, so listeners who read locally find it.
QCoro::Task<Done> writeGroup(QString userId, QString name, std::optional<QString> id)
{
    auto call = WriteService::send([userId, name, id] { return AssetGroupAPI().submit(userId, name, id); });
    auto reply = co_await std::move(call);
    if (!reply)
        co_return reply.failure();
    auto store = WriteService::stored("account group", AssetGroupDao().insertOrReplace(reply.value()));
    auto stored = co_await std::move(store);
    if (!stored)
        co_return stored.failure();
    eventBus().sendEvent(QStringLiteral("asset.group_changed"));
    co_return Done(std::monostate {});
}

QCoro::Task<Done> writeGroupDeleted(QString userId, QString groupId)
{
    auto call
        = WriteService::send([userId, groupId] { return AssetGroupAPI().deleteGroup(userId, groupId); });
    auto reply = co_await std::move(call);
    if (!reply)
        co_return reply.failure();
    // The reload comes before the clearing below, so group ids that the reload leaves on local
    // rows are still removed.
    co_await storeServerCopy(userId);
    // Best effort, even when the reload failed: this device's accounts of the
    // group lose their group id.
    auto cleared = co_await tableResult(AssetDao().clearGroupIdForUserGroup(userId, groupId));
    // The account event depends on the clearing, as it tells others to read the account rows
    // again; the group event below is sent either way, because the group is gone on the server.
    if (cleared)
        eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    else
        qCDebug(lcDovane).noquote() << QStringLiteral("删除分组时，刷新隐藏资产失败: ")
                + cleared.failure().message;
    eventBus().sendEvent(QStringLiteral("asset.group_changed"));
    co_return Done(std::monostate {});
}

// Additions go in one call for the whole list, removals in one call per account, since that call
// takes a single id. `groupId` is used for the additions only.
QCoro::Task<Done> writeMembers(QString userId, QString groupId, QList<qint64> add, QList<qint64> remove)
{
    std::optional<Failure> failed;
    if (!add.isEmpty()) {
        auto call = WriteService::send(
            [userId, groupId, add] { return AssetGroupAPI().add2Group(userId, groupId, add); });
        auto reply = co_await std::move(call);
        if (!reply)
            failed = reply.failure();
    }
    for (qint64 id : remove) {
        auto call = WriteService::send([userId, id] { return AssetGroupAPI().removeFromGroup(userId, id); });
        auto reply = co_await std::move(call);
        if (!reply) {
            failed = reply.failure();
            break;
        }
    }
    if (failed)
        co_return *failed;
    co_await storeServerCopy(userId);
    eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    co_return Done(std::monostate {});
}

// The new order is not written here from `groupIds`; it reaches the local table through the
// server's list that storeServerCopy fetches.
QCoro::Task<Done> writeGroupOrder(QString userId, QStringList groupIds)
{
    auto call = WriteService::send([userId, groupIds] { return AssetGroupAPI().reorder(userId, groupIds); });
    auto reply = co_await std::move(call);
    if (!reply)
        co_return reply.failure();
    co_await storeServerCopy(userId);
    eventBus().sendEvent(QStringLiteral("asset.group_changed"));
    co_return Done(std::monostate {});
}
} // namespace asset_group_detail

// `fromServer` is true when the write has already run storeServerCopy, so reading the tables is
// enough. saveGroup stored just one row and passes false, which lets refresh() ask the server too
// if the list is stale.
QCoro::Task<Result<>> AssetGroupPresenter::afterWrite(Done done, bool fromServer)
{
    QPointer<AssetGroupPresenter> self = this;
    if (!done)
        co_return done;
    // What the write stored is on this device now; the page reads it again.
    loadFromServer = false;
    // With the flag lowered, refresh() takes its local-first path; loadLocal raises it again when
    // there are groups.
    if (fromServer)
        co_await loadLocal();
    else
        co_await refresh();
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return done;
}

QCoro::Task<Result<>> AssetGroupPresenter::saveGroup(QString name, QString groupId)
{
    QPointer<AssetGroupPresenter> self = this;
    const std::optional<QString> id = groupId.isEmpty() ? std::nullopt : std::optional<QString>(groupId);
    auto write = asset_group_detail::writeGroup(SessionContext::instance().loginUserId(), name.trimmed(), id);
    Done done = co_await std::move(write);
    // Cancelled says that the page has gone, not that the write failed: the server may well have
    // taken it.
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return co_await afterWrite(std::move(done), false);
}

QCoro::Task<Result<>> AssetGroupPresenter::deleteGroup(QString groupId)
{
    QPointer<AssetGroupPresenter> self = this;
    auto write = asset_group_detail::writeGroupDeleted(SessionContext::instance().loginUserId(), groupId);
    Done done = co_await std::move(write);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return co_await afterWrite(std::move(done), true);
}

QCoro::Task<Result<>> AssetGroupPresenter::changeMembers(
    QString groupId, QList<qint64> add, QList<qint64> remove)
{
    // Nothing to change counts as success, without a server call or a reload.
    if (add.isEmpty() && remove.isEmpty())
        co_return Done(std::monostate {});
    QPointer<AssetGroupPresenter> self = this;
    auto write = asset_group_detail::writeMembers(
        SessionContext::instance().loginUserId(), std::move(groupId), std::move(add), std::move(remove));
    Done done = co_await std::move(write);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return co_await afterWrite(std::move(done), true);
}

// The empty group id does no harm, because writeMembers uses it only for additions and there are
// none here.
QCoro::Task<Result<>> AssetGroupPresenter::removeFromGroup(qint64 assetId)
{
    QList<qint64> none;
    QList<qint64> one;
    one << assetId;
    co_return co_await changeMembers(QString(), std::move(none), std::move(one));
}

QCoro::Task<Result<>> AssetGroupPresenter::reorder(QStringList groupIds)
{
    QPointer<AssetGroupPresenter> self = this;
    auto write
        = asset_group_detail::writeGroupOrder(SessionContext::instance().loginUserId(), std::move(groupIds));
    Done done = co_await std::move(write);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    co_return co_await afterWrite(std::move(done), true);
}

// The current members start out ticked, also those shown() leaves out because of their status.
// They cannot be unticked from the listed rows and so stay in the group.
AssetSelectState::AssetSelectState(std::vector<Asset> assets, QString groupId)
    : _assets(std::move(assets))
    , _groupId(std::move(groupId))
{
    // Goes over the fields, not the parameters, which have been moved from by now.
    for (const Asset &a : _assets)
        if (a.groupId.value_or(QString()) == _groupId)
            _selected.insert(a.assetId);
}

// The pointer leads into `_assets`, which is not changed after construction; it must not outlive
// this object.
const Asset *AssetSelectState::find(qint64 id) const
{
    for (const Asset &a : _assets)
        if (a.assetId == id)
            return &a;
    return nullptr;
}

std::vector<const Asset *> AssetSelectState::shown() const
{
    std::vector<const Asset *> out;
    // On the ungrouped tab the group's own members do not appear, so unticking one takes the tab
    // with all accounts.
    for (const Asset &a : _assets)
        if (a.status == Asset::statusNormal && (tabIndex == 1 || asset_group_detail::ungrouped(a)))
            out.push_back(&a);
    return out;
}

// `_removed` records only members of this group. Unticking member 5 moves it from `_selected` to
// `_removed`, and ticking it again undoes both; an outsider ticked and unticked leaves no trace.
// Unknown ids are ignored.
void AssetSelectState::toggle(qint64 id)
{
    const Asset *a = find(id);
    if (!a)
        return;
    if (_selected.remove(id)) {
        if (a->groupId.value_or(QString()) == _groupId)
            _removed.insert(id);
    } else {
        _selected.insert(id);
        _removed.remove(id);
    }
}

// Gives the differences from the starting state, in the order of `_assets`. With member 5 unticked
// and outsider 8 ticked the result is ({8}, {5}); members left ticked appear in neither list.
std::pair<QList<qint64>, QList<qint64>> AssetSelectState::result() const
{
    QList<qint64> add;
    QList<qint64> remove;
    for (const Asset &a : _assets) {
        if (_selected.contains(a.assetId) && a.groupId.value_or(QString()) != _groupId)
            add << a.assetId;
        if (_removed.contains(a.assetId))
            remove << a.assetId;
    }
    return { add, remove };
}
