#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <map>

// The server's budgets on an API stand-in: per user, book and period (the
// value of the "flts" field: "2024,3" or "2024"). "budget/list" answers the stored list;
// "budget/submitv2" takes the complete "changelist" of the period, gives new
// budgets an id and a creation time and answers the stored list.
class BudgetPeer {
public:
    explicit BudgetPeer(ApiPeer &api);

    void put(const QString &userId, qint64 bookId, const QString &period, Json list);
    Json stored(const QString &userId, qint64 bookId, const QString &period) const;
    int listCalls() const { return _lists.load(); }
    int submitCalls() const { return _submits.load(); }

    static Json budget(qint64 id, qint64 bookId, int flag, std::optional<qint64> cateId, double money,
        const char *typeinfo, int type = 1);

private:
    static QString periodOf(const PeerRequest &r);
    QString keyOf(const QString &userId, const QString &bookId, const QString &period) const;

    mutable QMutex _mutex;
    std::map<QString, Json> _budgets;
    std::atomic<int> _lists { 0 };
    std::atomic<int> _submits { 0 };
    qint64 _nextId = 9000;
};
