/*
 * Answers the tag pages' lookups from the local tables and sends their changes through the server.
 * Each change hands WriteService::submit a server call, a local write of what was accepted and a
 * closing step that raises the tag list counters. Those steps capture values and never the
 * presenter, so they can outlive it. The tag switch takes another path: it flips first and is put
 * back on a refusal.
 */
#include "core/tags/tag_edit_presenter.h"

#include "account/account_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "core/home_page/home_switch_providers.h"
#include "core/network/api/tag_api.h"
#include "core/network/api/user_api.h"
#include "core/session/session_context.h"
#include "core/settings/user_switches.h"
#include "core/tags/tag_providers.h"
#include "core/write/write_service.h"
#include "database/tag_dao.h"
#include "database/tag_group_dao.h"

namespace {

QString loginUserId()
{
    return SessionContext::instance().loginUserId();
}

// Moves the rows out of the DAO's vector into the QList the pages work with; the vector is taken
// by value, so callers hand it over with std::move.
template<typename T> QList<T> listOf(std::vector<T> rows)
{
    return QList<T>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}
} // namespace

TagEditPresenter::TagEditPresenter(QObject *parent)
    : Presenter(parent)
{
}

QCoro::Task<Result<bool>> TagEditPresenter::tagExists(QString name, std::optional<QString> groupId)
{
    auto read = tableResult(TagDao().findByName(std::move(name), std::move(groupId)));
    Result<std::optional<Tag>> found = co_await std::move(read);
    // An unreadable table is a failure and not a false, so that a page cannot take it for a free
    // name.
    if (!found)
        co_return found.failure();
    co_return found.value().has_value();
}

QCoro::Task<Result<bool>> TagEditPresenter::groupExists(QString name)
{
    auto read = tableResult(TagGroupDao().findByName(std::move(name)));
    Result<std::optional<TagGroup>> found = co_await std::move(read);
    if (!found)
        co_return found.failure();
    co_return found.value().has_value();
}

QCoro::Task<Result<QList<TagGroup>>> TagEditPresenter::groups(QSet<QString> leftOut)
{
    // The filter holds its own copy of leftOut and so does not depend on how long this call lives.
    auto read = tableResult(
        TagGroupDao().listAllOfUser([leftOut](const TagGroup &g) { return !leftOut.contains(g.id); }));
    Result<std::vector<TagGroup>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return listOf(std::move(rows).value());
}

QCoro::Task<Result<QList<Tag>>> TagEditPresenter::tagsOfGroup(std::optional<QString> groupId)
{
    auto read = tableResult(TagDao().listByGroupId(std::move(groupId)));
    Result<std::vector<Tag>> rows = co_await std::move(read);
    if (!rows)
        co_return rows.failure();
    co_return listOf(std::move(rows).value());
}

QCoro::Task<Result<Tag>> TagEditPresenter::submitTag(
    std::optional<QString> tagId, std::optional<QString> groupId, QString name, std::optional<QString> color)
{
    // This is a plain function that passes on a task, not a coroutine: the user id is read at the
    // call, and the request keeps that id even if the session changes before it runs.
    const QString uid = loginUserId();
    return writeAnswer(this,
        WriteService::submit(
            "tag", [=] { return TagAPI().submitTag(uid, groupId, tagId, name, color); },
            [](Tag accepted) { return TagDao().insertOrReplace(std::move(accepted)); },
            [](const Tag &, bool) { refreshAllTagLists(); }));
}

QCoro::Task<Result<TagGroup>> TagEditPresenter::submitGroup(std::optional<QString> groupId, QString name)
{
    const QString uid = loginUserId();
    return writeAnswer(this,
        WriteService::submit(
            "tag group", [=] { return TagAPI().submitGroup(uid, groupId, name); },
            [](TagGroup accepted) { return TagGroupDao().insertOrReplace(std::move(accepted)); },
            [](const TagGroup &, bool) { refreshAllTagLists(); }));
}

QCoro::Task<Done> TagEditPresenter::deleteGroup(TagGroup group)
{
    const QString uid = loginUserId();
    // The server needs only the id, while the local delete takes the whole record; hence both are
    // captured.
    const QString id = group.id;
    return writeDone(this,
        WriteService::submit(
            "tag group delete", [=] { return TagAPI().deleteGroup(uid, id); },
            [group](EmptyValue) { return TagDao().deleteGroup(group); },
            [](EmptyValue, std::monostate) { refreshAllTagLists(); }));
}

QCoro::Task<Result<Tag>> TagEditPresenter::archiveTag(QString tagId)
{
    const QString uid = loginUserId();
    return writeAnswer(this,
        WriteService::submit(
            "tag archive", [=] { return TagAPI().archiveTag(uid, tagId); },
            [](Tag accepted) { return TagDao().insertOrReplace(std::move(accepted)); },
            [](const Tag &, bool) { refreshAllTagLists(); }));
}

QCoro::Task<Done> TagEditPresenter::deleteTag(QString tagId, bool fromTagList)
{
    const QString uid = loginUserId();
    return writeDone(this,
        WriteService::submit(
            "tag delete", [=] { return TagAPI().deleteTag(uid, tagId); },
            [tagId](EmptyValue) { return TagDao().deleteByKey(tagId); },
            [fromTagList](EmptyValue, bool) {
                refreshAllTagLists();
                // Sent from the closing step, after the local row is gone, so that bill pages
                // reading the tables again do not find the deleted tag.
                if (fromTagList) {
                    eventBus().sendEvent(QStringLiteral("bill.main_refresh_local"));
                    eventBus().sendEvent(QStringLiteral("asset.detail_change_single"));
                }
            }));
}

QCoro::Task<Done> TagEditPresenter::reorderTags(QStringList ids)
{
    const QString uid = loginUserId();
    // The local order follows only an order the server took.
    return writeDone(this,
        WriteService::submit(
            "tag order", [=] { return TagAPI().reOrderTags(uid, ids); },
            [ids](EmptyValue) { return TagDao().updateTagSorts(ids); },
            [](EmptyValue, std::monostate) { refreshAllTagLists(); }));
}

QCoro::Task<Done> TagEditPresenter::reorderGroups(QStringList ids)
{
    const QString uid = loginUserId();
    // The same list goes to the server and then to the local sort update, so both hold one order;
    // a refusal leaves the earlier local order in place.
    return writeDone(this,
        WriteService::submit(
            "tag group order", [=] { return TagAPI().reOrderGroups(uid, ids); },
            [ids](EmptyValue) { return TagDao().updateGroupSorts(ids); },
            [](EmptyValue, std::monostate) { refreshAllTagLists(); }));
}

// checkLogin is reached only when the session is not signed in, so a signed-in user never sees its
// prompt. Either check passing is enough to go on.
bool TagEditPresenter::toggleBillTagSwitch()
{
    // The session says who is signed in; the account holder says "log in first".
    if (!SessionContext::instance().signedIn() && !AccountManager::instance().checkLogin())
        return false;
    SwitchProvider &tagSwitch = HomeSwitchProviders::instance().billTagSwitchProvider;
    const bool on = !tagSwitch.value();
    // Set before the value is sent, so that a refusal has the last word: going from off to on sets
    // true here, and the handler below puts false back.
    tagSwitch.set(on);
    // The settings row's write path: the store, the server, and on a refusal
    // the earlier value back in the store and in the switch.
    UserSwitches::storeAndSend(QStringLiteral("tagon"), on,
        [on] { HomeSwitchProviders::instance().billTagSwitchProvider.set(!on); });
    // True means the switch was flipped here, not that the server has accepted it; a refusal can
    // still turn it back later.
    return true;
}
