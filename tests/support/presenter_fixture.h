#pragma once

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/kv/kv.h"
#include "core/snyc/data_syncer_v2.h"
#include "support/api_fixture.h"
#include "support/scoped_clock.h"

#include <QMutex>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Presenters over a fresh database file and settings file of the test's
// own, the request layer wired to the API stand-in, a signed-in user and a
// clock the test moves.
class PresenterFixture : public ApiFixture {
protected:
    static constexpr qint64 kStart = 1700000000000;

    void SetUp() override
    {
        ApiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        db = DBProvider::createForFile(dir.filePath(QStringLiteral("client.db")));
        scope = std::make_unique<DBProvider::Scope>(*db);
        clock = std::make_unique<ScopedManualClock>(kStart);
        uid = signIn();
        BookManager::resetForTest();
        tasksBefore = FireAndForget::running();
    }

    void TearDown() override
    {
        // A sync the test set off (a page shown starts one) must end while
        // its server and database are still here; its late reply would find
        // them gone.
        pumpUntil([] { return !DataSyncerV2::instance().isRunning(); }, 5000);
        // So do the tasks it left running (a list saved after its page
        // closed): finishing later, they would write into the next test's
        // settings and database.
        pumpUntil([this] { return FireAndForget::running() <= tasksBefore; }, 3000);
        BookManager::resetForTest();
        clock.reset();
        scope.reset();
        db.reset();
        KV::resetForTest();
        ApiFixture::TearDown();
    }

    void advanceMs(qint64 ms) { clock->clock->advanceMs(ms); }

    std::vector<Json> rowsOf(const QString &table, const QString &where = QString(), QVariantList args = {})
    {
        return awaitTask(DBProvider::db().run<std::vector<Json>>(
            [=](SqlConnection &c) { return c.query(table, where, args, QStringLiteral("rowid")); }));
    }

    void putRow(const QString &table, Json row)
    {
        awaitTask(DBProvider::db().run<void>([=](SqlConnection &c) { c.insert(table, row, true); }));
    }

    // Every later insert, update and delete on `table` fails, as a full disk
    // or a damaged file would make it.
    void failWritesOn(const QString &table)
    {
        awaitTask(DBProvider::db().run<void>([=](SqlConnection &c) {
            for (const char *op : { "INSERT", "UPDATE", "DELETE" })
                c.execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN "
                                         "SELECT RAISE(ABORT, 'refused by the test'); END")
                              .arg(table, QString::fromLatin1(op)));
        }));
    }

    // A sync was started after a write the server took could not be stored.
    bool syncForced() const { return !server.requestsTo("/syncv2/pull").isEmpty(); }

    QTemporaryDir dir;
    int tasksBefore = 0;
    std::unique_ptr<DBProvider> db;
    std::unique_ptr<DBProvider::Scope> scope;
    std::unique_ptr<ScopedManualClock> clock;
    QString uid;
};

// A reply the test changes while the server runs (handlers run on the
// server's thread).
class PeerReply {
public:
    void set(Json data)
    {
        QMutexLocker lock(&_mutex);
        _data = std::move(data);
    }
    Json get() const
    {
        QMutexLocker lock(&_mutex);
        return _data;
    }

private:
    mutable QMutex _mutex;
    Json _data = Json::object();
};
