#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>

#include <map>

// The server's repeat tasks on an API stand-in, per user:
// "repeat_task/list" answers {"list": [...]}, newest first;
// "repeat_task/submit" takes the task's JSON in "v" (a task without "id" is
// created with a new id, pack id, status 1 and count 0; one with an id must
// exist) and answers {"task", "bills"}; "repeat_task/toggle" suspends a
// running task or resumes a suspended one ("did"); "repeat_task/delete"
// removes it. An unknown task is refused with 404, a "v" that is not a JSON
// object with 400, as the server does.
class RepeatPeer {
public:
    explicit RepeatPeer(ApiPeer &api);

    void putTask(const QString &userId, Json task);
    Json tasks(const QString &userId) const;
    // The next submit or toggle of the user also answers these bills (each
    // given the task's pack id).
    void makeBillsOnNext(const QString &userId, Json bills);
    // The "v" of every submit, in order.
    QList<Json> submitted() const;
    int calls(const char *action) const;

private:
    struct Store {
        std::map<qint64, Json> tasks;
        Json pendingBills = Json::array();
    };
    Json takeBills(Store &s, qint64 packId);

    mutable QMutex _mutex;
    std::map<QString, Store> _stores;
    QList<Json> _submitted;
    std::map<std::string, int> _calls;
    qint64 _nextId = 9001;
};
