#pragma once

#include "bean/sync_data.h"
#include "common/records/bill.h"
#include "common/records/push_limits.h"
#include "core/snyc/push/i_push.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The bills of one push pass: the changed (status 2) and the deleted
// (status 0) ones, as they were read.
struct SyncSet {
    QList<Bill> changed;
    QList<Bill> deleted;

    bool isEmpty() const { return changed.isEmpty() && deleted.isEmpty(); }
};

// Changed bills a push reply passed over: the server read them and took
// none (a book the user is not in, a bill it cannot store, a copy older than
// its own). Its balances carry no move of theirs, so they keep no account
// refresh from writing; an edit makes a bill wait again. Held by id with the
// edit time that went, with the signed-in user's settings.
namespace PassedOver {
void note(const SyncSet &sent, const QSet<qint64> &answered);
// Bill id to the edit time the server passed over.
QHash<qint64, qint64> bills();
} // namespace PassedOver

// The push: pending bills in passes of at most 200, at most 10 passes a
// run, each pass read fresh from the bill table. A pass the server answers
// none of ends the run: the same bills would only go again unanswered; the
// next run's pull settles them.
class DataSyncPushImpl : public IPush {
public:
    static constexpr int kMaxPasses = 10;
    static constexpr int kPassLimit = PushLimits::kBillsPerPush;

    QCoro::Task<PushResult> start(bool holdDeletions = false) override;
    void stop() override
    {
        _running = false;
        ++_run;
    }
    bool isRunning() const { return _running; }

    QCoro::Task<SyncSet> loadUnSyncData(QString userId);

private:
    enum class Pass {
        failed,
        answered, // the server settled some of the pass's bills
        unanswered, // it kept every one of them back (older copies, held deletions)
    };
    struct PassAnswer {
        Pass pass = Pass::failed;
        bool deletionKept = false; // a deletion sent and not answered
    };
    QCoro::Task<PassAnswer> _doSync(SyncSet set, QString userId);
    static QSet<qint64> _answeredIds(const SyncDataSet &answer);

    bool _running = false;
    quint64 _run = 0; // a stopped run ends without touching a later one
};
