/*
 * Loads the signed-in user's saving plans from the local tables, or first replaces those tables
 * with the server's plans. Both loads end in readPlans, so the page gets plans built the same way,
 * each with its stored saved amount. A server load fetches, replaces the tables, stamps the
 * refresh time and reads back, and it stops at the first failure.
 */
#include "core/savingplan/saving_home_presenter.h"

#include "core/functions.h"
#include "core/network/api/saving_plan_api.h"
#include "core/session/session_context.h"
#include "database/saving_plan_dao.h"

#include <QPointer>

namespace {
QCoro::Task<QList<SavingPlan>> readPlans(QString userId)
{
    SavingPlanDao dao;
    auto list = dao.listAllPlans(userId);
    const std::vector<StoredSavingPlan> stored = co_await std::move(list);
    QList<SavingPlan> out;
    for (const StoredSavingPlan &s : stored) {
        std::optional<SavingPlan> plan = SavingPlan::fromJson(s.row);
        if (!plan)
            continue; // a row no mode or rule reads is no plan to show
        plan->savedAmount = s.savedAmount;
        out << std::move(*plan);
    }
    co_return out;
}

QCoro::Task<bool> replacePlans(QList<SavingPlan> plans)
{
    std::vector<StoredSavingPlan> rows;
    for (const SavingPlan &p : plans) {
        StoredSavingPlan s;
        s.row = p.toDbJson();
        for (const SavingTransaction &t : p.transactions)
            s.deposits.push_back(t.toJson());
        rows.push_back(std::move(s));
    }
    return SavingPlanDao().savePlans(std::move(rows));
}
} // namespace

bool SavingHomePresenter::needsServer(bool localEmpty)
{
    // An empty list asks the server even when the stamp is fresh; otherwise the stamp left by
    // recordExpire decides.
    return localEmpty || isExpired(kRefreshKey, kRefreshMs);
}

QCoro::Task<Result<QList<SavingPlan>>> SavingHomePresenter::loadLocal()
{
    auto read = tableResult(readPlans(SessionContext::instance().loginUserId()));
    co_return co_await std::move(read);
}

QCoro::Task<Result<QList<SavingPlan>>> SavingHomePresenter::loadFromServer()
{
    // The page may be gone when the reply arrives, so this guard is tested after the request and
    // before the tables are replaced.
    QPointer self = this;
    // Taken before the request, so the list read at the end belongs to the user the plans were
    // fetched for.
    const QString userId = SessionContext::instance().loginUserId();
    auto call = serverResult([=] { return SavingPlanAPI().list(userId); });
    Result<QList<SavingPlan>> fetched = co_await std::move(call);
    if (!self)
        co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
    if (!fetched)
        co_return fetched.failure();
    auto write = tableResult(replacePlans(fetched.value()));
    const Result<bool> stored = co_await std::move(write);
    if (!stored)
        co_return stored.failure();
    // Stamped only once the tables took the plans; after a failed fetch or write the old stamp
    // stands and needsServer answers as before.
    recordExpire(kRefreshKey);
    auto read = tableResult(readPlans(userId));
    co_return co_await std::move(read);
}
