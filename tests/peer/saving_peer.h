#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <map>

// The server's saving plans on an API stand-in, per user: "saving/list"
// answers the plans with their "transactions"; "saving/canceldeposit"
// removes the deposit "did"; "saving/delete" removes the plan "did" and its
// deposits ("deleteBills" "1" or "true" also drops the bills they made)
// and answers {"v": the number of deposits removed}.
// "saving/submit" creates a plan (empty "did") or changes one and answers
// it; "saving/deposit" records a deposit and, when "billInfo" names both
// accounts, makes its transfer bill; "saving/reorder" sets "sort" by the
// order of the ids in "v".
// An unknown plan or deposit is refused with 404, as the server does; an
// unreadable field with 400.
class SavingPeer {
public:
    explicit SavingPeer(ApiPeer &api);

    // A plan's server map; its deposits go under "transactions".
    void putPlan(const QString &userId, Json plan);
    void putDeposit(const QString &userId, Json deposit);
    Json plans(const QString &userId) const;
    bool hasDeposit(const QString &userId, const QString &transId) const;
    // Bill ids the last delete with bills dropped.
    QList<qint64> droppedBills() const;
    int calls(const char *action) const;

private:
    struct Store {
        std::map<std::string, Json> plans; // planid to plan without its deposits
        std::map<std::string, Json> deposits; // transid to deposit
    };
    Json listOf(const Store &s) const;

    mutable QMutex _mutex;
    std::map<QString, Store> _stores;
    QList<qint64> _droppedBills;
    std::map<std::string, int> _calls;
    int _nextId = 1;
};
