/*
 * Answers the instalment operations of an API peer from plans kept in memory per user. The
 * constructor registers a handler for each operation; a handler takes the mutex, counts the call,
 * checks its input and then reads or changes the plans. Tests seed the same store with putPlan and
 * look at the outcome through plans, received and calls, which take the same mutex. The handlers
 * capture this, so the object must stay alive as long as the ApiPeer can still call them.
 */
#include "peer/installment_peer.h"

#include "common/json/json_field.h"

#include <QMutexLocker>

#include <cmath>

namespace {
// Only a JSON integer counts: 3.0 or "3" gives the fallback, so callers choose a fallback that
// their own check refuses or can live with.
qint64 planInt(const Json &map, const char *key, qint64 fallback = -1)
{
    const Json &v = fieldOf(map, key);
    return v.is_number_integer() ? v.get<qint64>() : fallback;
}

double planNumber(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    return v.is_number() ? v.get<double>() : 0;
}

// Rounds to two decimals, halves away from zero: 33.333 becomes 3333.3, then 3333, then 33.33.
double planCents(double v)
{
    return std::round(v * 100) / 100;
}

// Parses with exceptions off, so malformed text yields a discarded value. That value is not an
// object, and the is_object checks of the handlers refuse it together with well-formed JSON of
// another kind.
Json planValue(const PeerRequest &r)
{
    return Json::parse(r.formField(QStringLiteral("v")).toStdString(), nullptr, false);
}
} // namespace

InstallmentPeer::InstallmentPeer(ApiPeer &api)
{
    api.addOperation("installment/list", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["list"];
        // Only a null field is refused; an empty one passes, and the content is not looked at.
        if (r.formField(QStringLiteral("flts")).isNull())
            return apiError(400, QStringLiteral("参数错误"));
        Json list = Json::array();
        // The map is ordered by id and new ids rise, so walking it backwards puts the latest
        // created plan first.
        for (auto it = _stores[userId].plans.rbegin(); it != _stores[userId].plans.rend(); ++it)
            list.push_back(it->second);
        return apiOk(Json { { "list", list } });
    });
    api.addOperation("installment/submit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["submit"];
        Json plan = planValue(r);
        // Requiring at least one period also protects the divisions by total below.
        if (!plan.is_object() || !fieldOf(plan, "data").is_object() || planInt(plan, "totalcount", 0) < 1)
            return apiError(400, QStringLiteral("参数错误"));
        // Recorded before the server's own fields are written in, so received shows the plan as
        // the client sent it.
        _received["submit"] << plan;
        const qint64 id = _nextId++;
        const int total = int(planInt(plan, "totalcount"));
        // Clamps the executed periods to 0..total: with a total of 12, -2 becomes 0 and 15 becomes
        // 12.
        const int done = std::min(total, int(std::max<qint64>(0, planInt(plan, "count", 0))));
        const double totalMoney = planNumber(plan, "totalmoney");
        const double totalFee = planNumber(plan, "totalfee");
        plan["id"] = id;
        plan["packid"] = id * 10;
        // A plan submitted with all periods executed starts out ended, and prepay will refuse it.
        plan["status"] = done >= total ? -1 : 1;
        plan["userid"] = userId.toStdString();
        plan["count"] = done;
        // Even shares are enough here: the client's split is tested on its own.
        plan["money"] = planCents(totalMoney * (total - done) / total);
        // A fee of 36 over 12 periods with 3 executed leaves 36 * 9 / 12 = 27.
        plan["fee"] = planCents(totalFee * (total - done) / total);
        // Adding the id gives each created plan its own, rising creation time.
        plan["createtime"] = 1767225600 + id;
        plan["updatetime"] = 1767225600;
        plan["data"]["asset"] = "Credit card";
        _stores[userId].plans[id] = plan;
        Json bills = Json::array();
        // One bill for each executed period, holding principal and fee together: 1200 plus 36 over
        // 12 periods makes 103 a bill.
        for (int i = 0; i < done; ++i)
            bills.push_back(Json { { "id", _nextBillId++ }, { "userid", userId.toStdString() }, { "type", 0 },
                { "money", planCents((totalMoney + totalFee) / total) },
                { "time", planInt(plan, "starttime", 0) }, { "assetid", planInt(plan, "assetid") },
                { "packid", id * 10 }, { "status", 1 }, { "cateid", planInt(plan["data"], "cateid") } });
        Json data { { "install", plan } };
        // The key is left out, not sent as an empty array, when no period was executed.
        if (!bills.empty())
            data["bills"] = bills;
        return apiOk(data);
    });
    api.addOperation("installment/config", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["config"];
        const Json settings = planValue(r);
        if (!settings.is_object())
            return apiError(400, QStringLiteral("参数错误"));
        _received["config"] << settings;
        auto &plans = _stores[userId].plans;
        const auto it = plans.find(r.formField(QStringLiteral("did")).toLongLong());
        if (it == plans.end())
            return apiError(404, QStringLiteral("分期不存在"));
        it->second["incount"] = planInt(settings, "incount", 0);
        // The flag is stored as 1 or not at all. The object check matters for plans seeded without
        // data, since erasing a key from a null value throws.
        if (planInt(settings, "feeincount", 0) == 1)
            it->second["data"]["feeincount"] = 1;
        else if (it->second["data"].is_object())
            it->second["data"].erase("feeincount");
        return apiOk(Json { { "install", it->second } });
    });
    api.addOperation("installment/prepay", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["prepay"];
        const Json v = planValue(r);
        if (!v.is_object())
            return apiError(400, QStringLiteral("参数错误"));
        _received["prepay"] << v;
        auto &plans = _stores[userId].plans;
        const auto it = plans.find(planInt(v, "dataid"));
        if (it == plans.end())
            return apiError(404, QStringLiteral("分期不存在"));
        Json &plan = it->second;
        if (planInt(plan, "status", 0) != 1)
            return apiError(400, QStringLiteral("分期已结束"));
        // Read before the plan is zeroed below; the expense bill needs the principal that was
        // still open.
        const double left = planNumber(plan, "money");
        const qint64 time = planInt(v, "time", 0);
        const qint64 packId = planInt(plan, "packid");
        const qint64 assetId = planInt(plan, "assetid");
        Json bills = Json::array();
        bills.push_back(Json { { "id", _nextBillId++ }, { "userid", userId.toStdString() }, { "type", 0 },
            { "money", left }, { "time", time }, { "assetid", assetId }, { "packid", packId },
            { "status", 1 } });
        // The repayment takes its amount, fee and source account from the request, but its target
        // account from the plan. It shares the pack id with the expense above, which ties both
        // bills to the plan.
        bills.push_back(Json { { "id", _nextBillId++ }, { "userid", userId.toStdString() }, { "type", 3 },
            { "money", planNumber(v, "money") }, { "time", time }, { "fromid", planInt(v, "fromid") },
            { "targetid", assetId }, { "packid", packId }, { "status", 1 },
            { "extra", Json { { "transfee", planNumber(v, "fee") } } } });
        // From here on a second prepay of this plan is refused by the status check above.
        plan["status"] = -1;
        plan["money"] = 0.0;
        plan["fee"] = 0.0;
        plan["data"]["prepay"] = time;
        return apiOk(Json { { "install", plan }, { "bills", bills } });
    });
    api.addOperation("installment/delete", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["delete"];
        // erase returns how many entries went, so one call both removes the plan and detects an
        // unknown id.
        if (_stores[userId].plans.erase(r.formField(QStringLiteral("did")).toLongLong()) == 0)
            return apiError(404, QStringLiteral("分期不存在"));
        return apiOk();
    });
}

void InstallmentPeer::putPlan(const QString &userId, Json plan)
{
    QMutexLocker lock(&_mutex);
    // The id must be read before the plan is moved into the map. A plan without an integer id
    // lands under -1.
    const qint64 id = planInt(plan, "id");
    _stores[userId].plans[id] = std::move(plan);
}

// Lists by ascending id, the reverse of what "installment/list" answers; an unknown user gives an
// empty array and no store is created.
Json InstallmentPeer::plans(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    Json list = Json::array();
    const auto it = _stores.find(userId);
    if (it != _stores.end())
        for (const auto &[id, p] : it->second.plans)
            list.push_back(p);
    return list;
}

// Holds requests that passed the check of "v", including those then refused for an unknown or
// ended plan.
QList<Json> InstallmentPeer::received(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _received.find(action);
    return it == _received.end() ? QList<Json>() : it->second;
}

// Counts refused requests too. The action is the operation's name without its "installment/"
// prefix.
int InstallmentPeer::calls(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _calls.find(action);
    return it == _calls.end() ? 0 : it->second;
}
