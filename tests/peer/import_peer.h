#pragma once

#include "peer/api_peer.h"
#include "peer/storage_peer.h"
#include "peer/sync_peer.h"

#include <QMutex>
#include <QString>

#include <map>
#include <set>

// The server's bill import on an API stand-in. "import/submitfile" reads
// the uploaded object "v" from the stand-in storage and parses it as CSV
// rows of "time,type,money,category,remark" (time as "yyyy-MM-dd HH:mm" or
// Unix seconds, type "支出"/"收入" or 0/1; a first line that is not a row is
// a header): an object that is missing is refused, a file with no readable
// row is refused with 8002 and its reason, a file already kept in a pack
// with 8001. The parsed pack waits until "import/confirmresult" keeps it
// ("v" "true" or "1": its bills go to the sync stand-in with the pack's id,
// its new categories to the reply's "cates") or
// discards it (categories are kept by the import stand-in itself, as its
// operations run under the API stand-in's lock). "import/packs" lists the kept packs, newest first, and
// "import/deletepack" removes one with its bills.
class ImportPeer {
public:
    ImportPeer(ApiPeer &api, SyncPeer &sync, StoragePeer &storage);

    void setPlatforms(Json list);
    // The book a file sent without one ("bookid" -1) goes into; -1 by default.
    void setDefaultBook(qint64 bookId);
    // Kept packs of the user, as "packs" lists them.
    Json packs(const QString &userId) const;
    // Packs parsed and not yet kept or discarded.
    int pendingCount() const;
    int calls(const char *action) const;
    // The fields of the last call of that action.
    std::map<QString, QString> lastFields(const char *action) const;

private:
    struct Pack {
        Json pack; // as "submitfile" answers it, without "billlist"
        Json bills = Json::array();
        QByteArray digest;
        QString userId;
        qint64 bookId = -1;
        std::vector<std::pair<QString, int>> newCates; // name, type
    };
    PeerResponse submit(const PeerRequest &r, const QString &userId);
    PeerResponse confirm(const PeerRequest &r, const QString &userId);
    void count(const char *action, const PeerRequest &r);

    ApiPeer &_api;
    SyncPeer &_sync;
    StoragePeer &_storage;
    mutable QMutex _mutex;
    Json _platforms = Json::array();
    std::map<qint64, Pack> _pending;
    std::map<qint64, Pack> _kept;
    std::map<std::string, int> _calls;
    std::map<QString, std::map<std::pair<QString, int>, qint64>> _categories; // per user: name and type to id
    std::map<std::string, std::map<QString, QString>> _fields;
    qint64 _defaultBook = -1;
    qint64 _nextPack = 900;
    qint64 _nextBill = 7700000000000000001LL;
    qint64 _nextCate = 880000;
};
