#pragma once

#include "common/records/bill.h"
#include "core/database/database.h"
#include "core/kv/kv.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/pull/data_sync_pull_impl.h"
#include "database/bill_dao.h"
#include "peer/sync_peer.h"
#include "support/api_fixture.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The request layer against the API stand-in with its synchronisation
// operations, a signed-in user, a fresh database file of this test's own
// and a fresh settings file.
class SyncFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        sync = std::make_unique<SyncPeer>(server, *peer);
        uid = signIn();
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        db = DBProvider::createForFile(dir.filePath(QStringLiteral("client.db")));
        scope = std::make_unique<DBProvider::Scope>(*db);
        DataSyncPullImpl::setFirstPullPauseForTest(0, 0);
    }

    void TearDown() override
    {
        // A push the test set off must end before its database goes.
        pumpUntil([] { return !DataSyncerV2::instance().isRunning(); }, 5000);
        // Nor may one it armed go out in the next test.
        DataSyncerV2::instance().interrupt();
        DataSyncPullImpl::setFirstPullPauseForTest(100, 150);
        scope.reset();
        db.reset();
        KV::resetForTest();
        // Its operations are routes of the running server.
        server.stop();
        sync.reset();
        ApiFixture::TearDown();
    }

    // A bill of this user in `book`, as the editor saves it.
    Bill bill(qint64 id, qint64 book = 1, double money = 10, int status = Bill::StatusChanged) const
    {
        Bill b;
        b.id = id;
        b.userid = heldUser();
        b.bookId = book;
        b.type = Bill::Spend;
        b.money = money;
        b.status = status;
        b.time = 1700000000 + id % 1000;
        b.remark = QStringLiteral("r%1").arg(id);
        return b;
    }

    void saveLocal(const Bill &b)
    {
        awaitTask(DBProvider::db().run<void>(
            [row = b.toDbJson()](SqlConnection &c) { c.insert(QStringLiteral("user_bill"), row, true); }));
    }

    // Every row of the bill table, by id.
    std::map<qint64, Json> localRows()
    {
        const auto rows = awaitTask(DBProvider::db().run<std::vector<Json>>(
            [](SqlConnection &c) { return c.query(QStringLiteral("user_bill")); }));
        std::map<qint64, Json> out;
        for (const Json &r : rows)
            out[r["id"].get<qint64>()] = r;
        return out;
    }

    // This user's `key` as the settings file on disk holds it: what a
    // process killed now would find.
    std::optional<Json> userSettingOnDisk(const QString &key)
    {
        QFile f(KV::filePath());
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const Json root = parseJsonOrDiscarded(f.readAll());
        const std::string name = toStd(KV::_getUserKey(key));
        if (!root.is_object() || !root.contains(name))
            return std::nullopt;
        return root[name];
    }

    std::map<qint64, Json> serverBills()
    {
        std::map<qint64, Json> out;
        for (const Json &b : sync->bills(heldUser()))
            out[b["id"].get<qint64>()] = b;
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<SyncPeer> sync;
    std::unique_ptr<DBProvider> db;
    std::unique_ptr<DBProvider::Scope> scope;
    QString uid;
};
