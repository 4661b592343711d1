#pragma once

#include "peer/api_peer.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <vector>

// Faults of the synchronisation operations.
enum class SyncFault {
    None,
    MissingDeletes, // a pull page without "deletes"
    EndlessHasMore, // pull pages that say "more" and give the request's cursor back
    Conflict, // pushed bills the server does not know are refused in "conf_ids"
    PartialAck, // a push applies and acknowledges only the first half of its bills
    HasFailed, // like PartialAck, with "has_failed" true
    NullBillSet, // a push applied in full, answered with "bill": null
};

// The server side of the three synchronisation operations, on an API
// stand-in: per user, the bills and tags and a change log in which every
// accepted change is stamped with the server's clock (a sequence number for
// the per-book pull times, Unix seconds for the overall one). Every push is
// applied as it comes, whatever the pushed bill's times: a pushed bill
// replaces the server's copy, or brings back a deleted one. Pull pages
// run book by book, each book's last time under its id ("book-1" for the
// default book -1, as "-1" is the overall time); the page sign carries the log position the run started
// from, so a run sees a fixed set of changes whatever is pushed meanwhile.
// A re-push of known ids updates them: pushing the same bills twice leaves
// one copy.
class SyncPeer {
public:
    SyncPeer(StandInServer &server, ApiPeer &api);

    void setPageSize(int bills) { _pageSize = bills; }
    void setTagPageSize(int tags) { _tagPageSize = tags; }

    // Changes made elsewhere (another device, the web), logged like pushes.
    void putBill(const QString &userId, Json bill);
    void deleteBill(const QString &userId, qint64 id);
    void putTag(const QString &userId, Json tag);
    void deleteTag(const QString &userId, const QString &id);
    // Another user's bill: a push of a new bill with this id conflicts.
    void addForeignBillId(qint64 id);
    // Many bills at once without one log entry each beyond the first pull.
    void seedBills(const QString &userId, const std::vector<Json> &bills);

    // The server's bills of the user, ordered by id.
    std::vector<Json> bills(const QString &userId) const;
    Json tags(const QString &userId) const;

    // `times` < 0: until cleared.
    void failNext(SyncFault fault, int times = 1);
    void clearFaults();
    // Time spent answering pull pages so far, for the benchmark's split of
    // client and server time.
    qint64 pullNanoseconds() const { return _pullNs.load(); }
    // The start and end of every pull page answered so far (steady clock,
    // nanoseconds since its epoch), to tell client work that overlaps the
    // server's time.
    std::vector<std::pair<qint64, qint64>> pullSpans() const;

    // Runs on the server's thread after a tags page was answered.
    void setAfterTagPage(std::function<void(int page)> hook);
    // Runs on the server's thread after a data pull page was answered,
    // with the number of pages answered since the hook was set.
    void setAfterPullPage(std::function<void(int pages)> hook);

private:
    struct Entry {
        qint64 seq;
        qint64 billId;
        qint64 bookId;
    };
    struct TagState {
        Json tag; // null when deleted
        qint64 stampMs = 0;
    };
    struct UserData {
        std::map<qint64, Json> bills;
        std::set<qint64> deleted; // ids the user had and deleted: never another user's
        std::vector<Entry> log;
        // The books the log names, kept with it: a pull page of a log of a
        // hundred thousand entries must not walk it to find them.
        std::set<qint64> logBooks;
        std::map<QString, TagState> tags;
    };

    PeerResponse pull(const PeerRequest &r, const QString &userId);
    PeerResponse push(const PeerRequest &r, const QString &userId);
    PeerResponse tagSync(const PeerRequest &r, const QString &userId);
    bool takeFault(SyncFault fault);
    void logChange(UserData &u, qint64 billId, qint64 bookId);
    void storeBill(UserData &u, const QString &userId, Json bill);
    void removeBill(UserData &u, qint64 id);

    std::atomic<qint64> _pullNs { 0 };
    mutable QMutex _spanMutex;
    std::vector<std::pair<qint64, qint64>> _pullSpans;
    mutable QMutex _mutex;
    std::map<QString, UserData> _users;
    std::set<qint64> _foreign;
    std::map<SyncFault, int> _faults;
    std::function<void(int)> _afterTagPage;
    std::function<void(int)> _afterPullPage;
    int _pullPages = 0;
    // The ids of one book's changes for a run, kept between its pages: a
    // book of a hundred thousand bills is not sorted again for every page.
    struct IdsMemo {
        QString userId;
        qint64 book = 0;
        qint64 last = 0;
        qint64 snap = 0;
        size_t logSize = 0;
        std::vector<qint64> ids;
    };
    IdsMemo _idsMemo;
    qint64 _seq = 0;
    int _pageSize = 50;
    int _tagPageSize = 20;
};
