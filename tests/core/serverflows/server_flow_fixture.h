#pragma once

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/records/bill.h"
#include "core/book/book_reads_presenter.h"
#include "core/book/book_writes.h"
#include "core/config/own_server.h"
#include "core/database/database.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/login/login_presenter.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/pull/data_sync_pull_impl.h"
#include "database/bill_dao.h"
#include "database/bill_entry_dao.h"
#include "support/await.h"
#include "support/fixture_alive.h"
#include "support/real_server.h"
#include "support/test_signing.h"
#include "utils/money/dv_money_formatter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

// The client as the app wires it, against dovane-server in this process.
// Each `Device` is one installation: its own settings file and database,
// and whoever signed in there. `use` makes a device the one the process
// runs as (the settings store, the database, the account holder, the
// current book), as a restart of the app on those files would.
class ServerFlowFixture : public ::testing::Test {
protected:
    struct Device {
        QString kvPath;
        std::unique_ptr<DBProvider> db;
    };

    void SetUp() override
    {
        installTestSigning();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start());
        server.pointClientHere();
        KV::setCipher([](const QString &p) { return QString(p.toUtf8().toBase64()); },
            [](const QString &c) { return QString::fromUtf8(QByteArray::fromBase64(c.toUtf8())); });
        ApiEnvironment env;
        // The app's own choice of host, which the server address replaced.
        env.apiHost = [] { return DeploySettings::value(QStringLiteral("api_host_china")); };
        env.signOut = alive.guard([this] { ++signOuts; });
        env.toast = alive.guard([this](const QString &t) { toasts << t; });
        env.device = [] { return testDeviceFacts(); };
        env.languageCode = [] { return QStringLiteral("zh"); };
        env.countryCode = [] { return QStringLiteral("CN"); };
        env.timeZoneOffsetSec = [] { return qint64(28800); };
        ApiEnvironment::install(env);
        ApiHttpClient::dropShared();
        DataSyncPullImpl::setFirstPullPauseForTest(0, 0);
        // As the app sets them at start: the editors read typed amounts with them.
        DVMoneyFormatter::initFromNative();
    }

    void TearDown() override
    {
        alive.end();
        leave();
        devices.clear();
        DataSyncPullImpl::setFirstPullPauseForTest(100, 150);
        DVMoneyFormatter::resetForTest();
        AccountManager::resetForTest();
        BookManager::resetForTest();
        SessionContext::instance().setAccount(QString(), std::nullopt);
        KV::resetForTest();
        ApiHttpClient::dropShared();
        ApiEnvironment::install(ApiEnvironment::defaults());
        server.stop();
        RealServer::setPullPageSize(0);
        OwnServer::resetForTest();
    }

    Device &device(const QString &name)
    {
        auto &d = devices[name];
        if (!d) {
            d = std::make_unique<Device>();
            d->kvPath = dir.filePath(name + QStringLiteral(".kv.json"));
            d->db = DBProvider::createForFile(dir.filePath(name + QStringLiteral(".db")));
        }
        return *d;
    }

    // The process now runs as `d`: its settings, its database, its account.
    void use(Device &d)
    {
        leave();
        KV::resetForTest(d.kvPath);
        KV::init();
        AccountManager::resetForTest();
        BookManager::resetForTest();
        scope = std::make_unique<DBProvider::Scope>(*d.db);
        AccountManager::instance().init();
        awaitTask(BookManager::instance().init());
    }

    // Registers `address` on the current device with the code the server
    // wrote to its outbox; true when signed in.
    bool registerHere(const QString &address, const QString &password, const QString &nickname)
    {
        LoginPresenter p;
        if (!awaitTask(p.getVerifyCode(address, 1)))
            return false;
        const QString code = server.outboxCode(address);
        EXPECT_FALSE(code.isEmpty()) << "no code in the outbox for " << address.toStdString();
        return awaitTask(p.registerAccount(address, code, nickname, password, std::nullopt));
    }

    bool signInHere(const QString &address, const QString &password)
    {
        LoginPresenter p;
        return awaitTask(p.login(address, password));
    }

    QString userHere() const { return AccountManager::instance().getLoginUserId(); }

    // A book made by the current device's user, as the create page does.
    Book createBook(const QString &name)
    {
        BookWrites::Submission s;
        s.name = name;
        s.type = 0;
        Result<Book> made = awaitTask(BookWrites::submit(s));
        EXPECT_TRUE(made.ok()) << name.toStdString();
        return made.ok() ? made.value() : Book();
    }

    // The current user asks for an invitation code and `joiner` (a device)
    // joins with it; gives the book as the joiner's device stores it.
    Book invite(const Book &book, Device &joiner)
    {
        BookReadsPresenter reads;
        Result<QString> code = awaitTask(reads.inviteCode(book.bookId));
        EXPECT_TRUE(code.ok());
        use(joiner);
        Result<Book> joined = awaitTask(BookWrites::join(code.ok() ? code.value() : QString()));
        EXPECT_TRUE(joined.ok());
        return joined.ok() ? joined.value() : Book();
    }

    // A bill made on the current device as the entry page saves it.
    Bill saveBill(qint64 bookId, double money, const QString &remark, qint64 time = 1765000000)
    {
        Bill b;
        b.id = generateId();
        b.userid = userHere();
        b.bookId = bookId;
        b.type = Bill::Spend;
        b.money = money;
        b.time = time;
        b.remark = remark;
        b.createtime = b.updatetime = Bill::editTimeAfter(0);
        b.status = Bill::StatusChanged;
        storeEdit(b);
        return b;
    }

    // Stores an edit of `b` as the entry page does (stamped after its last
    // edit, waiting to be pushed).
    void storeEdit(Bill &b)
    {
        b.updatetime = Bill::editTimeAfter(b.updatetime);
        b.status = Bill::StatusChanged;
        BillSaveRequest r;
        r.bill = b;
        r.baseCurrency = SessionContext::instance().baseCurrency();
        awaitTask(BillEntryDao().saveWithBalances(std::move(r)));
    }

    // A whole synchronisation of the current device, as the app starts one,
    // after the push an edit set off (the editor's debounced one included).
    SyncStartResult syncHere()
    {
        SyncStartResult r = SyncStartResult::alreadyRunning;
        for (int attempt = 0; attempt < 3 && r == SyncStartResult::alreadyRunning; ++attempt) {
            pumpUntil([] { return !DataSyncerV2::instance().isRunning(); }, 20000);
            r = awaitTask(DataSyncerV2::instance().startSyncWithResult(true), 30000);
        }
        return r;
    }

    // The current device's bills that are not deleted, by remark.
    std::map<QString, Bill> billsHere(std::optional<qint64> book = std::nullopt)
    {
        const auto rows = awaitTask(DBProvider::db().run<std::vector<Json>>(
            [](SqlConnection &c) { return c.query(QStringLiteral("user_bill")); }));
        std::map<QString, Bill> out;
        for (const Json &r : rows) {
            const std::optional<Bill> b = Bill::fromJson(r);
            if (b && b->status != Bill::StatusDeleted && (!book || b->bookId == *book))
                out[b->remark.value_or(QString())] = *b;
        }
        return out;
    }

    QTemporaryDir dir;
    RealServer server;
    std::map<QString, std::unique_ptr<Device>> devices;
    QStringList toasts;
    int signOuts = 0;
    FixtureAlive alive;

private:
    void leave()
    {
        // Whatever the device set off ends before its files change hands.
        pumpUntil([] { return !DataSyncerV2::instance().isRunning(); }, 10000);
        DataSyncerV2::instance().interrupt();
        scope.reset();
        KV::flush();
    }

    std::unique_ptr<DBProvider::Scope> scope;
};
