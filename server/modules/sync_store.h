#pragma once

#include "common/json/json.h"

#include "store/store.h"
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The answer of one operation of these modules: code 200 with data, or the
// client's error code and message.
struct ShelfReply {
    int ec = 200;
    QString em;
    Json data = Json::object();
    // Members that go first in "data", already JSON text.
    std::vector<std::pair<std::string, QByteArray>> dataText;

    static ShelfReply ok(Json data = Json::object())
    {
        return ShelfReply { 200, QString(), std::move(data), {} };
    }
    static ShelfReply error(int ec, const QString &em) { return ShelfReply { ec, em, Json::object(), {} }; }
};

// The server side of synchronisation: bills kept per book with a change
// number, deletions kept as tombstones, tags per user. Every function runs
// inside the caller's transaction.
namespace SyncStore {

// A first pull of a large book takes few pages: the app waits a moment
// between the pages of a first pull, so 100,000 bills in pages of 50 would
// take minutes.
inline constexpr int kPullPageSize = 1000;
inline constexpr int kTagPageSize = 20;
// Tag pulls send again what changed this long before the client's mark, so
// a device whose clock runs ahead misses nothing.
inline constexpr qint64 kTagClockMarginMs = 10 * 60 * 1000;
// Tombstones and departures older than this are dropped.
inline constexpr qint64 kTombstoneKeepSeconds = 400LL * 24 * 3600;

struct PullCursor {
    Json lastTimes = Json::object();
    qint64 bookId = -1;
    qint64 pageOffset = 0;
    std::optional<QString> pageSign;
    // The device's token: each book's time the device sends becomes the mark
    // of what that device has seen.
    QString tokenDigest;
};

// The key of a book's last time: "-1" is the overall time, so the default
// book -1 goes under "book-1".
std::string timeKeyOf(qint64 bookId);

// `pageSize` 0: the page size in force (kPullPageSize unless a test set one).
ShelfReply pull(
    Sql &db, const QString &userId, const PullCursor &cursor, qint64 nowSeconds, int pageSize = 0);
// Small pages make tests page through few bills; 0 goes back to the default.
void setPullPageSizeForTest(int bills);

// `changed` is the parsed change list; ids of `deleted` as sent. A bill that
// does not read as the app's bill, carries an amount out of range, or is
// another member's is not stored and not answered, so its device keeps it
// pending. A deletion of a bill changed after the pusher's mark (and not by
// the pusher) is not applied: the device pulls the newer bill.
// `endsTransaction`: nothing follows in the caller's transaction, so on
// PostgreSQL its commit goes with the push's writes.
//
// `token`, when given: the caller's token is still to be read (`userId` is
// empty). Its row is read with the push's first statements (on PostgreSQL
// in the same round trip as the locks and reads) and handed to `take`,
// which answers the user id, or none to stop: nothing is written, and the
// push answers kStopped for the caller to answer its own refusal.
struct TokenToRead {
    QString digest;
    qint64 nowSeconds = 0;
    std::function<std::optional<QString>(const std::optional<std::pair<QString, qint64>> &row)> take;
};
inline constexpr int kStopped = -1;
ShelfReply pushBills(Sql &db, const QString &userId, const Json &changed, const std::vector<qint64> &deleted,
    qint64 nowSeconds, const QString &tokenDigest = QString(), bool endsTransaction = false,
    const TokenToRead *token = nullptr);

// Keeps each book's change number of a pull's "lasttimes" as the mark of
// what the token's device has seen.
void notePulled(Sql &db, const QString &tokenDigest, const Json &lastTimes, qint64 nowSeconds);

// Records that a bill changed on the server (a merge, a category moved,
// a range cleared), so every member's device pulls it again.
void touchBill(
    Sql &db, qint64 billId, const QString &shelf, const Json &body, bool deleted, qint64 nowSeconds);

ShelfReply tagPage(Sql &db, const QString &userId, qint64 lastTimeMs, int page, int pageSize = kTagPageSize);

// A tag row as the client reads it.
Json tagJson(const Row &row);

// Drops tombstones older than the keeping time.
void prune(Sql &db, qint64 nowSeconds);

} // namespace SyncStore
