/*
 * Loads the accounts of one section in their stored order and saves a new order for them. The
 * caller rearranges the list from load(), with moveTarget giving the row to move to, and passes
 * the whole list to save(), where position alone decides the order.
 */
#include "core/asset/asset_sort_presenter.h"

#include "core/eventbus/event_bus.h"
#include "core/network/api/asset_api.h"
#include "core/session/session_context.h"
#include "core/write/write_service.h"
#include "database/asset_dao.h"

#include <QPointer>

// With 3 rows, moving index 1 by -1 gives 0, while index 2 by +1 would give 3 and so yields none.
// An `index` outside the list yields none as well.
std::optional<int> AssetSortPresenter::moveTarget(int index, int delta, int count)
{
    const int target = index + delta;
    if (index < 0 || index >= count || target < 0 || target >= count)
        return std::nullopt;
    return target;
}

QCoro::Task<Result<std::vector<Asset>>> AssetSortPresenter::load()
{
    QPointer<AssetSortPresenter> self = this;
    // `columns` and `args` are matched by position, so each column added needs its value added in
    // the same step.
    QStringList columns { QStringLiteral("userid"), QStringLiteral("status") };
    QVariantList args { SessionContext::instance().loginUserId(), _section.status };
    const bool inGroup = !_section.groupId.isEmpty();
    // Inside a group the type is not filtered, so a group may mix types.
    if (inGroup) {
        columns << QStringLiteral("groupid");
        args << _section.groupId;
    } else {
        columns << QStringLiteral("type");
        args << _section.type;
        if (_section.stype >= 0) {
            columns << QStringLiteral("stype");
            args << _section.stype;
        }
    }
    AssetDao::ListOptions options;
    // Accounts with the same sort value are told apart by their creation time.
    options.orderCols = std::vector<OrderByCol> { { QStringLiteral("sort"), true },
        { QStringLiteral("createtime"), false } };
    auto rows = co_await tableResult(AssetDao().listAll(columns, args, options));
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!rows)
        co_return rows.failure();
    std::vector<Asset> out;
    for (Asset &a : rows.value())
        // A grouped account is ordered only inside its group.
        if (inGroup || a.groupId.value_or(QString()).isEmpty())
            out.push_back(std::move(a));
    co_return out;
}

QCoro::Task<Result<>> AssetSortPresenter::save(std::vector<Asset> ordered)
{
    QPointer<AssetSortPresenter> self = this;
    QList<qint64> ids;
    for (const Asset &a : ordered)
        ids << a.assetId;
    const QString userId = SessionContext::instance().loginUserId();
    const int type = _section.type;
    const int stype = _section.stype;
    // The steps capture copies and never `this`, so they do not depend on the presenter being
    // alive.
    auto write = WriteService::submit(
        "account order", [=] { return AssetAPI().reorder(userId, ids); },
        [ordered](EmptyValue) { return AssetDao().reOrder(ordered); },
        [type, stype](EmptyValue, std::monostate) {
            // Debts and loans have an event of their own, which carries the subtype, or -1 when
            // the section covers any.
            if (type == Asset::typeDebtLoan)
                eventBus().sendEventWithData(QStringLiteral("asset.refresh_debt_local"), stype);
            else
                eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
        });
    const Result<EmptyValue> saved = co_await std::move(write);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!saved)
        co_return saved.failure();
    co_return Done(std::monostate {});
}
