/*
 * Keeps complete budget lists in a map, one per combination of user, book and period. Both
 * handlers derive the key through periodOf and keyOf, while put and stored build the same key from
 * the caller's values, so a test can seed a list that a request then reads. The mutex guards the
 * map and the id counter; the call counters are atomic and need no lock.
 */
#include "peer/budget_peer.h"

#include "common/json/json.h"

#include <QMutexLocker>

BudgetPeer::BudgetPeer(ApiPeer &api)
{
    api.addOperation("budget/list", [this](const PeerRequest &r, const QString &userId) {
        // Counted before validation, so refused requests show up in listCalls too.
        ++_lists;
        if (r.formField(QStringLiteral("bookid")).isEmpty() || r.formField(QStringLiteral("flts")).isEmpty())
            return apiError(400, QStringLiteral("参数错误"));
        QMutexLocker lock(&_mutex);
        const auto it = _budgets.find(keyOf(userId, r.formField(QStringLiteral("bookid")), periodOf(r)));
        return apiOk(Json { { "list", it == _budgets.end() ? Json::array() : it->second } });
    });
    api.addOperation("budget/submitv2", [this](const PeerRequest &r, const QString &userId) {
        ++_submits;
        const Json changes = parseJsonOrDiscarded(r.formField(QStringLiteral("changelist")));
        if (!changes.is_array() || r.formField(QStringLiteral("bookid")).isEmpty())
            return apiError(400, QStringLiteral("参数错误"));
        QMutexLocker lock(&_mutex);
        Json list = Json::array();
        // Iterates by value because ids and times are filled into the copy. A null field counts as
        // missing; the first new budget gets id 9000.
        for (Json b : changes) {
            if (!b.contains("budgetid") || b["budgetid"].is_null())
                b["budgetid"] = _nextId++;
            if (!b.contains("createtime") || b["createtime"].is_null())
                b["createtime"] = 1700000000;
            list.push_back(b);
        }
        // The whole list of the period is replaced, so a budget left out of the changelist is gone
        // and an empty array clears the period.
        _budgets[keyOf(userId, r.formField(QStringLiteral("bookid")), periodOf(r))] = list;
        return apiOk(Json { { "list", list } });
    });
}

// User u1, book 7000 and period 2024,3 give "u1|7000|2024,3".
QString BudgetPeer::keyOf(const QString &userId, const QString &bookId, const QString &period) const
{
    return userId + QLatin1Char('|') + bookId + QLatin1Char('|') + period;
}

// Takes the first value of the object whatever its key: a string as it is, anything else as its
// JSON text, so the number 2024 and the string "2024" give the same period. Input that is no
// object, or an empty one, gives an empty period.
QString BudgetPeer::periodOf(const PeerRequest &r)
{
    const Json flts = parseJsonOrDiscarded(r.formField(QStringLiteral("flts")));
    if (!flts.is_object() || flts.empty())
        return QString();
    const Json &v = flts.begin().value();
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

// Stores the list unchanged; missing ids are not filled in as they are on submission.
void BudgetPeer::put(const QString &userId, qint64 bookId, const QString &period, Json list)
{
    QMutexLocker lock(&_mutex);
    _budgets[keyOf(userId, QString::number(bookId), period)] = std::move(list);
}

Json BudgetPeer::stored(const QString &userId, qint64 bookId, const QString &period) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _budgets.find(keyOf(userId, QString::number(bookId), period));
    return it == _budgets.end() ? Json::array() : it->second;
}

// Builds a record for put without storing it. An absent cateId becomes null, and id 5 gives the
// creation time 1700000005.
Json BudgetPeer::budget(qint64 id, qint64 bookId, int flag, std::optional<qint64> cateId, double money,
    const char *typeinfo, int type)
{
    Json b { { "budgetid", id }, { "userid", "" }, { "bookid", bookId }, { "type", type },
        { "typeinfo", typeinfo }, { "flag", flag }, { "cateid", cateId ? Json(*cateId) : Json() },
        { "money", money }, { "createtime", 1700000000 + id } };
    return b;
}
