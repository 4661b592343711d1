#include "peer/saving_peer.h"

#include "core/json/json_field.h"

#include <QMutexLocker>

namespace {
std::string textOf(const Json &map, const char *key)
{
    const Json &v = fieldOf(map, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}
} // namespace

SavingPeer::SavingPeer(ApiPeer &api)
{
    api.addOperation("saving/list", [this](const PeerRequest &, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["list"];
        return apiOk(listOf(_stores[userId]));
    });
    api.addOperation("saving/canceldeposit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["canceldeposit"];
        Store &s = _stores[userId];
        if (s.deposits.erase(r.formField(QStringLiteral("did")).toStdString()) == 0)
            return apiError(404, QStringLiteral("记录不存在"));
        return apiOk();
    });
    api.addOperation("saving/delete", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["delete"];
        Store &s = _stores[userId];
        const std::string planId = r.formField(QStringLiteral("did")).toStdString();
        const QString flag = r.formField(QStringLiteral("deleteBills"));
        if (flag.isNull())
            return apiError(400, QStringLiteral("参数错误"));
        if (s.plans.erase(planId) == 0)
            return apiError(404, QStringLiteral("计划不存在"));
        const bool withBills = flag == QLatin1String("1") || flag == QLatin1String("true");
        _droppedBills.clear();
        int removed = 0;
        for (auto it = s.deposits.begin(); it != s.deposits.end();) {
            if (textOf(it->second, "planid") != planId) {
                ++it;
                continue;
            }
            if (withBills && it->second.contains("billid") && it->second["billid"].is_number_integer())
                _droppedBills << it->second["billid"].get<qint64>();
            it = s.deposits.erase(it);
            ++removed;
        }
        return apiOk(Json { { "v", removed } });
    });
}

Json SavingPeer::listOf(const Store &s) const
{
    Json list = Json::array();
    for (const auto &[id, plan] : s.plans) {
        Json p = plan;
        p["transactions"] = Json::array();
        for (const auto &[tid, d] : s.deposits)
            if (textOf(d, "planid") == id)
                p["transactions"].push_back(d);
        list.push_back(std::move(p));
    }
    return list;
}

void SavingPeer::putPlan(const QString &userId, Json plan)
{
    QMutexLocker lock(&_mutex);
    const std::string id = textOf(plan, "planid");
    _stores[userId].plans[id] = std::move(plan);
}

void SavingPeer::putDeposit(const QString &userId, Json deposit)
{
    QMutexLocker lock(&_mutex);
    const std::string id = textOf(deposit, "transid"); // read before the map's value takes it
    _stores[userId].deposits[id] = std::move(deposit);
}

Json SavingPeer::plans(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _stores.find(userId);
    return it == _stores.end() ? Json::array() : listOf(it->second);
}

bool SavingPeer::hasDeposit(const QString &userId, const QString &transId) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _stores.find(userId);
    return it != _stores.end() && it->second.deposits.count(transId.toStdString()) > 0;
}

QList<qint64> SavingPeer::droppedBills() const
{
    QMutexLocker lock(&_mutex);
    return _droppedBills;
}

int SavingPeer::calls(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _calls.find(action);
    return it == _calls.end() ? 0 : it->second;
}
