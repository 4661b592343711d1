/*
 * Answers the repeat task operations of an API peer from tasks kept in memory per user. Handlers
 * registered by the constructor count each call, check it and change the store under one mutex,
 * which the test-facing methods share. Bills queued by makeBillsOnNext wait in the user's store
 * until a submit or toggle succeeds, and takeBills then hands them out with that answer. The
 * object must stay alive while the ApiPeer can still call the handlers.
 */
#include "peer/repeat_peer.h"

#include "common/json/json_field.h"

#include <QMutexLocker>

namespace {
// Gives -1 for an id that is absent or not an integer; submit reads any negative id as a new task.
qint64 idOf(const Json &task)
{
    const Json &v = fieldOf(task, "id");
    return v.is_number_integer() ? v.get<qint64>() : -1;
}
} // namespace

RepeatPeer::RepeatPeer(ApiPeer &api)
{
    api.addOperation("repeat_task/list", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["list"];
        if (r.formField(QStringLiteral("flts")).isNull())
            return apiError(400, QStringLiteral("参数错误"));
        Json list = Json::array();
        // Ids rise as tasks are created, so the backward walk lists the newest first.
        for (auto it = _stores[userId].tasks.rbegin(); it != _stores[userId].tasks.rend(); ++it)
            list.push_back(it->second);
        return apiOk(Json { { "list", list } });
    });
    api.addOperation("repeat_task/submit", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["submit"];
        Json task = Json::parse(r.formField(QStringLiteral("v")).toStdString(), nullptr, false);
        if (!task.is_object() || !fieldOf(task, "data").is_object())
            return apiError(400, QStringLiteral("参数错误"));
        // Copied before id and status are filled in, so submitted shows what the client sent, even
        // when the task then proves unknown.
        _submitted << task;
        Store &s = _stores[userId];
        qint64 id = idOf(task);
        if (id < 0) {
            // The first created task gets id 9001 and pack id 90010.
            id = _nextId++;
            task["id"] = id;
            task["packid"] = id * 10;
            task["status"] = 1;
            task["count"] = 0;
            task["userid"] = userId.toStdString();
        } else if (s.tasks.count(id) == 0) {
            return apiError(404, QStringLiteral("任务不存在"));
        }
        task["updatetime"] = 1767225600;
        // The submitted map replaces the stored one as a whole; fields the client left out are not
        // carried over.
        s.tasks[id] = task;
        Json data { { "task", task } };
        const Json bills = takeBills(s, task["packid"].get<qint64>());
        if (!bills.empty())
            data["bills"] = bills;
        return apiOk(data);
    });
    api.addOperation("repeat_task/toggle", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["toggle"];
        Store &s = _stores[userId];
        const auto it = s.tasks.find(r.formField(QStringLiteral("did")).toLongLong());
        if (it == s.tasks.end())
            return apiError(404, QStringLiteral("任务不存在"));
        Json &task = it->second;
        // Only a status of 0 turns into 1; anything else, a missing status included, becomes 0.
        task["status"] = fieldOf(task, "status") == Json(0) ? 1 : 0;
        Json data { { "task", task } };
        // A seeded task may lack a pack id, in which case its bills get -1.
        const Json bills
            = takeBills(s, fieldOf(task, "packid").is_number_integer() ? task["packid"].get<qint64>() : -1);
        if (!bills.empty())
            data["bills"] = bills;
        return apiOk(data);
    });
    api.addOperation("repeat_task/delete", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        ++_calls["delete"];
        if (_stores[userId].tasks.erase(r.formField(QStringLiteral("did")).toLongLong()) == 0)
            return apiError(404, QStringLiteral("任务不存在"));
        return apiOk();
    });
}

// Empties the queue while handing it out, so bills are delivered once. Callers hold the mutex and
// call it only after their checks, so a refused request leaves the queue waiting.
Json RepeatPeer::takeBills(Store &s, qint64 packId)
{
    Json bills = std::move(s.pendingBills);
    s.pendingBills = Json::array();
    for (Json &b : bills)
        b["packid"] = packId;
    return bills;
}

void RepeatPeer::putTask(const QString &userId, Json task)
{
    QMutexLocker lock(&_mutex);
    // Read before the move empties the task. Without an integer id the task is stored under -1,
    // where submit cannot reach it.
    const qint64 id = idOf(task);
    _stores[userId].tasks[id] = std::move(task);
}

// Lists by ascending id, the opposite of "repeat_task/list".
Json RepeatPeer::tasks(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    Json list = Json::array();
    const auto it = _stores.find(userId);
    if (it != _stores.end())
        for (const auto &[id, t] : it->second.tasks)
            list.push_back(t);
    return list;
}

// Replaces bills still waiting instead of adding to them. Each entry must be a JSON object, since
// takeBills writes a pack id into it.
void RepeatPeer::makeBillsOnNext(const QString &userId, Json bills)
{
    QMutexLocker lock(&_mutex);
    _stores[userId].pendingBills = std::move(bills);
}

QList<Json> RepeatPeer::submitted() const
{
    QMutexLocker lock(&_mutex);
    return _submitted;
}

// Refused requests are counted as well; the action is named without "repeat_task/".
int RepeatPeer::calls(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _calls.find(action);
    return it == _calls.end() ? 0 : it->second;
}
