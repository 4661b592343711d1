#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>

#include <map>

// The server's instalment plans on an API stand-in, per user:
// "installment/list" answers {"list": [...]}; "installment/submit" takes the
// plan's JSON in "v" and creates it with a new id, pack id, status 1 and the
// remaining principal and interest of its unexecuted periods, answering
// {"install", "bills"}; "installment/config" takes {"incount",
// "feeincount"} in "v" for the plan "did"; "installment/prepay" ends the
// plan "dataid" of "v" (status -1, nothing left, "prepay" set to "time")
// and answers the expense of the rest and the repayment as bills;
// "installment/delete" removes "did". An unknown plan is refused with 404,
// a "v" that is not a JSON object with 400, a prepayment of a plan that
// no longer runs with 400, as the server does.
class InstallmentPeer {
public:
    explicit InstallmentPeer(ApiPeer &api);

    void putPlan(const QString &userId, Json plan);
    Json plans(const QString &userId) const;
    // The "v" of every submit, config and prepay, in order.
    QList<Json> received(const char *action) const;
    int calls(const char *action) const;

private:
    struct Store {
        std::map<qint64, Json> plans;
    };

    mutable QMutex _mutex;
    std::map<QString, Store> _stores;
    std::map<std::string, QList<Json>> _received;
    std::map<std::string, int> _calls;
    qint64 _nextId = 7001;
    qint64 _nextBillId = 880001;
};
