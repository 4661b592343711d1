// The process that bench/kill_loop.sh kills. `work OP DIR` repeats one write
// that spans rows (or rows and the settings file) against the data folder
// DIR until it is killed; `check OP DIR` reopens the folder as a start does
// and prints every broken invariant (exit 1 when there is one). The writes
// are the app's own bodies and services; only the server is a stand-in.
//
// `pull N [KILL_AT_PAGE]` is the large first pull: N bills from the stand-in
// at its default page, timed; with KILL_AT_PAGE the run is stopped there,
// by SIGKILL to the device's process there, and a new process goes on.
// `own-pull N [KILL_AT_BILLS]` is the same from dovane-server in this
// process, the book seeded through the server's own push; with
// KILL_AT_BILLS the device is killed once its table holds that many.
#include "bean/asset.h"
#include "bean/book.h"
#include "bean/merge_book_result.h"
#include "common/deploy/security.h"
#include "common/records/installment.h"
#include "common/records/repeat_task.h"
#include "core/account/account_erase.h"
#include "core/bill/bill_balance_plan.h"
#include "core/book/merge_book_controller.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/kv/kv.h"
#include "core/network/api_environment.h"
#include "core/network/api_http_client.h"
#include "core/session/session_context.h"
#include "core/settings/labs/sync_reset.h"
#include "core/snyc/pull/data_sync_pull_impl.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/bill_entry_dao.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "database/repeat_task_dao.h"
#include "database/saving_transaction_dao.h"
#include "own_server.h"
#include "peer/api_peer.h"
#include "peer/stand_in_server.h"
#include "peer/sync_peer.h"
#include "support/test_signing.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <signal.h>

namespace {

const QString kUser = QStringLiteral("u1");
const QString kCurrency = QStringLiteral("CNY");
constexpr double kStartMoney = 1000;
// Each account starts with kStartMoney; checkBalances and the account_erase check count on exactly
// these two.
constexpr qint64 kAccounts[] = { 1, 2 };
// nextId adds 1000 to the largest id, so source books made by stepMerge start at 1011 and never
// meet this one.
constexpr qint64 kTargetBook = 10;
// These bills have the ids 1 to 300; the sync_reset check takes every higher id for a stale bill.
constexpr qint64 kServerBills = 300; // the stand-in's copy in a sync reset
constexpr int kPlanBills = 12;
constexpr int kTaskBills = 6;
constexpr int kCategoryBills = 5;
constexpr int kMergeBills = 5;
constexpr qint64 kDefaultCategory = 1;

using Rows = std::vector<Json>;

// waitFor needs a default value; result values have none.
template<typename T> QCoro::Task<std::optional<T>> boxed(QCoro::Task<T> task)
{
    // The task is taken by value, so the coroutine owns it for as long as it is awaited.
    co_return co_await std::move(task);
}

// Blocks until the database has answered, so the steps and checks run strictly one after another.
Rows query(const QString &sql, QVariantList args = {})
{
    return QCoro::waitFor(
        DBProvider::db().run<Rows>([sql, args](SqlConnection &c) { return c.rawQuery(sql, args); }));
}

// The first value of the first row. No row, a null or a value that is not a number all give 0, so
// MAX over an empty table reads as 0. Meant for queries with one column.
qint64 scalar(const QString &sql, QVariantList args = {})
{
    const Rows r = query(sql, std::move(args));
    if (r.empty() || r.front().empty())
        return 0;
    const Json &v = r.front().begin().value();
    return v.is_number() ? v.get<qint64>() : 0;
}

// The largest id plus 1001: an empty table gives 1001. A step may take a run of ids from there, as
// the twelve bills of a plan take 1001 to 1012, and the next call then gives 2013.
qint64 nextId(const QString &table, const QString &column)
{
    return scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(column, table)) + 1000;
}

// The times come from the id, so bills made later in a run also have later times. The default
// category is one that seedBase makes, which keeps these bills out of the missing category check.
Bill bill(qint64 id, int type, double money, int status = Bill::StatusChanged)
{
    Bill b;
    b.id = id;
    b.userid = kUser;
    b.bookId = 1;
    b.type = type;
    b.money = money;
    b.status = status;
    b.time = b.createtime = b.updatetime = 1700000000 + id;
    b.cateid = kDefaultCategory;
    return b;
}

Bill transfer(qint64 id, double money)
{
    Bill b = bill(id, Bill::Transfer, money);
    b.fromid = kAccounts[0];
    b.targetid = kAccounts[1];
    // No category: the check for missing categories only looks at cateid above 0.
    b.cateid = -1;
    return b;
}

// The plan fills in the balance changes that go with the bill. checkBalances builds the same
// request to add up what the accounts should hold, so the writes and the check share one rule.
BillSaveRequest saveRequest(Bill b)
{
    BillSaveRequest r;
    r.bill = std::move(b);
    r.baseCurrency = kCurrency;
    BillBalancePlan::fill(r, std::nullopt, false);
    return r;
}

// The folder's database and settings file, as a start opens them.
struct Folder {
    std::unique_ptr<DBProvider> db;
    // Declared after `db` so that it is destroyed first, while the provider it was made from still
    // exists.
    std::unique_ptr<DBProvider::Scope> scope;

    // The order matters: the folder must exist before the settings file and the database are
    // opened in it, and KV is pointed at this folder's file before init reads it. The account set
    // here is only a default; signIn and pullClient replace it.
    explicit Folder(const QString &dir)
    {
        QDir().mkpath(dir);
        installTestSigning();
        KV::resetForTest(QDir(dir).filePath(QStringLiteral("kv.json")));
        KV::init();
        SessionContext::instance().setAccount(kUser, QStringLiteral("token"));
        db = DBProvider::createForFile(QDir(dir).filePath(QStringLiteral("dovane.db")));
        scope = std::make_unique<DBProvider::Scope>(*db);
        QCoro::waitFor(db->database());
    }
};

// Accounts, the default category and the target book, made once.
void seedBase()
{
    QCoro::waitFor(DBProvider::db().run<void>([](SqlConnection &c) {
        // One transaction, so a kill during seeding leaves no accounts, and the next `work` run
        // finds an empty user_asset and seeds again.
        c.transaction([&] {
            for (qint64 id : kAccounts) {
                Asset a(kUser);
                a.assetId = id;
                a.name = QStringLiteral("acct%1").arg(id);
                a.icon = QStringLiteral("ic");
                a.money = kStartMoney;
                c.insert(AssetDao::kTable, a.toDbJson(), false);
            }
            c.insert(QStringLiteral("category"),
                Json { { "id", kDefaultCategory }, { "name", "默认" }, { "userid", toStd(kUser) } }, false);
            c.insert(QStringLiteral("user_book2"),
                Json { { "bookid", kTargetBook }, { "name", "target" }, { "userid", toStd(kUser) } }, false);
        });
    }));
}

// The request layer pointed at a server; the pause between the pages of a
// first pull is the server's protection, not client work, and is left out.
void pointAt(const QString &url)
{
    const ApiEnvironment env
        = peerOnlyEnvironment([url] { return url; }, QStringLiteral("kill"), QStringLiteral("com.kill"));
    ApiEnvironment::install(env);
    ApiHttpClient::dropShared();
    DataSyncPullImpl::setFirstPullPauseForTest(0, 0);
}

// The stand-in holding the server's copy of the user's bills.
struct Server {
    // The peers are built on this server, so they are declared after it and destroyed before it.
    StandInServer server;
    std::unique_ptr<ApiPeer> peer;
    std::unique_ptr<SyncPeer> sync;
    QString uid;

    // The server is started first, as the peers are made on it and pointAt needs its address.
    // Signing in is left to the caller: startServer does it after seeding, while pull() hands a
    // token to the device's process instead.
    explicit Server(std::optional<int> pageSize = std::nullopt)
    {
        server.start();
        peer = std::make_unique<ApiPeer>(
            server, SigningConstants::fromDeploySettings(), QStringLiteral("com.kill"));
        sync = std::make_unique<SyncPeer>(server, *peer);
        if (pageSize)
            sync->setPageSize(*pageSize);
        uid = peer->addUser(QStringLiteral("kill@example.com"), QStringLiteral("pw"));
        pointAt(server.baseUrl());
    }
    void signIn() { SessionContext::instance().setAccount(uid, peer->issueToken(uid)); }
};

// ---- the writes, one step each ----

void stepBillSave(QRandomGenerator &rnd)
{
    // Live bills only, by the same status test as checkBalances, so a bill already deleted is not
    // taken back from the balances a second time.
    const Rows live = query(QStringLiteral("SELECT id, type, money, fromid, targetid, assetid FROM user_bill "
                                           "WHERE status <> 0 ORDER BY id DESC LIMIT 1"));
    // When there is a live bill, one step in three deletes the newest; the others add a bill, half
    // of them transfers and half spends. Both paths change a bill and account balances together,
    // and that pair must survive a kill whole.
    if (!live.empty() && rnd.bounded(3) == 0) {
        const Json &row = live.front();
        Bill b = bill(row["id"].get<qint64>(), int(row["type"].get<qint64>()), row["money"].get<double>());
        // An account column that holds null becomes -1, the value for no account.
        b.fromid = row.value("fromid", Json(-1)).is_number() ? row["fromid"].get<qint64>() : -1;
        b.targetid = row.value("targetid", Json(-1)).is_number() ? row["targetid"].get<qint64>() : -1;
        b.assetid = row.value("assetid", Json(-1)).is_number() ? row["assetid"].get<qint64>() : -1;
        b.status = Bill::StatusDeleted;
        BillDeleteRequest d;
        d.bill = b;
        d.baseCurrency = kCurrency;
        QCoro::waitFor(BillEntryDao().deleteWithBalances(d));
        return;
    }
    const qint64 id = nextId(QStringLiteral("user_bill"), QStringLiteral("id"));
    Bill b = transfer(id, double(1 + rnd.bounded(500)));
    if (rnd.bounded(2) == 0) {
        b = bill(id, Bill::Spend, double(1 + rnd.bounded(500)));
        b.assetid = kAccounts[rnd.bounded(2)];
    }
    QCoro::waitFor(BillEntryDao().saveWithBalances(saveRequest(b)));
}

// Bills firstId to firstId + n - 1, all tied to one pack. Their packid also keeps them out of
// checkBalances, which reads only bills with packid -1.
std::vector<Bill> packBills(qint64 firstId, qint64 packId, int n)
{
    std::vector<Bill> out;
    for (int i = 0; i < n; ++i) {
        Bill b = bill(firstId + i, Bill::Spend, 10 + i, Bill::StatusSynced);
        b.packId = packId;
        out.push_back(b);
    }
    return out;
}

void stepInstallment(QRandomGenerator &)
{
    // One number serves as the plan's own id and as the pack id its bills carry.
    const qint64 pack = nextId(QStringLiteral("user_installment"), QStringLiteral("packid"));
    Installment plan = Installment::newInstance();
    plan.dataId = pack;
    plan.userid = kUser;
    plan.assetid = kAccounts[0];
    plan.packId = pack;
    // The stored count is what checkPacks compares with the bills found, so it must be the number
    // passed to packBills.
    plan.totalCount = kPlanBills;
    plan.totalMoney = 120;
    const qint64 first = nextId(QStringLiteral("user_bill"), QStringLiteral("id"));
    QCoro::waitFor(InstallmentDao().savePlanWithBills(plan, packBills(first, pack, kPlanBills)));
}

// The same shape as stepInstallment with a task in place of the plan: the row and its six bills
// must appear together or not at all.
void stepRepeatTask(QRandomGenerator &)
{
    const qint64 pack = nextId(QStringLiteral("user_repeattask"), QStringLiteral("packid"));
    RepeatTask task;
    task.taskId = pack;
    task.userId = kUser;
    task.type = Bill::Spend;
    task.count = kTaskBills;
    task.status = 1;
    task.packId = pack;
    task.data = RepeatTaskData::fromJson(Json { { "repeat", { { "type", "day" } } }, { "money", 10 } });
    const qint64 first = nextId(QStringLiteral("user_bill"), QStringLiteral("id"));
    QCoro::waitFor(RepeatTaskDao().saveTaskWithBills(task, packBills(first, pack, kTaskBills)));
}

void stepDeposit(QRandomGenerator &rnd)
{
    const qint64 id = nextId(QStringLiteral("user_bill"), QStringLiteral("id"));
    const double amount = double(1 + rnd.bounded(300));
    // The record names the transfer by billid. That link is what the deposit check follows in both
    // directions, so the record and the bill must use the same id.
    const Json record { { "transid", toStd(QStringLiteral("t%1").arg(id)) }, { "planid", "p1" },
        { "userid", toStd(kUser) }, { "amount", amount }, { "time", 1700000000 + id }, { "billid", id } };
    QCoro::waitFor(SavingTransactionDao().storeDeposit(record, saveRequest(transfer(id, amount))));
}

// A row and `count` synced bills of 5 placed by `place`, in one transaction;
// no row when `table` is empty.
void insertWithBills(
    const QString &table, const Json &row, qint64 first, int count, const std::function<void(Bill &)> &place)
{
    // The setup of a step is a single transaction, so a kill during it leaves nothing or all of
    // it. A partial state found later therefore comes from the write under test. The arguments are
    // copied into the closure.
    QCoro::waitFor(DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            if (!table.isEmpty())
                c.insert(table, row, false);
            for (int i = 0; i < count; ++i) {
                Bill b = bill(first + i, Bill::Spend, 5, Bill::StatusSynced);
                place(b);
                c.insert(QStringLiteral("user_bill"), b.toDbJson(), false);
            }
        });
    }));
}

// Makes a category with five bills, then deletes it and moves the bills to the default one. A kill
// between the two leaves the category whole, which the check accepts; bills that still name a
// deleted category are the fault it looks for.
void stepCategoryDelete(QRandomGenerator &)
{
    const qint64 cate = nextId(QStringLiteral("category"), QStringLiteral("id"));
    const qint64 first = nextId(QStringLiteral("user_bill"), QStringLiteral("id"));
    insertWithBills(QStringLiteral("category"),
        Json { { "id", cate }, { "name", "c" }, { "userid", toStd(kUser) } }, first, kCategoryBills,
        [cate](Bill &b) { b.cateid = cate; });
    QCoro::waitFor(CategoryDao().removeMovingBills(cate, true, kDefaultCategory, std::nullopt, kUser));
}

// Gives an empty object when the entry is missing, cannot be parsed or is not an object, so
// callers can index it or ask for keys straight away.
Json storedTimes()
{
    const std::optional<QString> text = KV::getUserString(DataSyncPullImpl::kTimesKey);
    const Json map = text ? parseJsonOrDiscarded(*text) : Json();
    return map.is_object() ? map : Json::object();
}

void stepMerge(QRandomGenerator &)
{
    const qint64 source = nextId(QStringLiteral("user_book2"), QStringLiteral("bookid"));
    const qint64 first = nextId(QStringLiteral("user_bill"), QStringLiteral("id"));
    insertWithBills(QStringLiteral("user_book2"),
        Json { { "bookid", source }, { "name", "source" }, { "userid", toStd(kUser) } }, first, kMergeBills,
        [source](Bill &b) { b.bookId = source; });
    // The pull positions of both books as a pull left them, once its bills are in.
    Json times = storedTimes();
    // Both books get a position here because the check expects a finished merge to have removed
    // both; without them it would have nothing to look for.
    times[DataSyncPullImpl::bookTimeKey(source)] = 1700000000;
    times[DataSyncPullImpl::bookTimeKey(kTargetBook)] = 1700000000;
    KV::saveUserString(DataSyncPullImpl::kTimesKey, dumpJsonText(times));
    // Flushed before the merge begins, so that a position missing after a kill is the merge's
    // doing.
    KV::flush();
    MergeBookResult accepted;
    // The server's answer is made up here, as no server takes part in this step; it gives the
    // number of bills put in the source book.
    accepted.billCount = kMergeBills;
    QCoro::waitFor(boxed(BookWrites::storeMerge(Book(source, kUser), Book(kTargetBook, kUser), accepted)));
}

// Set by startServer and kept until the process ends, because the request layer goes on using its
// address. Null for steps that need no server.
std::unique_ptr<Server> gServer;

void stepSyncReset(QRandomGenerator &)
{
    // Synced bills the server no longer has: the reset drops them once the
    // server's copy of the rest is in.
    const qint64 first = std::max<qint64>(nextId(QStringLiteral("user_bill"), QStringLiteral("id")), 100000);
    // Five bills in one transaction under the server's user id; the check relies on that number
    // when it tests stale bills in fives.
    insertWithBills({}, {}, first, 5, [uid = gServer->uid](Bill &b) { b.userid = uid; });
    QCoro::waitFor(boxed(SyncReset::run()));
}

// Each round sets the account up again, as the round before erased it. Twenty bills, two accounts
// and one category go in together, the same make-up that check() accepts as a whole account.
void stepAccountErase(QRandomGenerator &)
{
    // The account's settings, then its rows (one transaction), then the erase.
    KV::saveUserString(QStringLiteral("kill_probe"), QStringLiteral("1"));
    KV::flush();
    const qint64 first = nextId(QStringLiteral("user_bill"), QStringLiteral("id"));
    QCoro::waitFor(DBProvider::db().run<void>([=](SqlConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < 20; ++i)
                c.insert(QStringLiteral("user_bill"), bill(first + i, Bill::Spend, 5).toDbJson(), false);
            for (qint64 id : kAccounts) {
                Asset a(kUser);
                a.assetId = id;
                a.name = QStringLiteral("acct%1").arg(id);
                a.icon = QStringLiteral("ic");
                a.money = kStartMoney;
                c.insert(AssetDao::kTable, a.toDbJson(), true);
            }
            c.insert(QStringLiteral("category"),
                Json { { "id", kDefaultCategory }, { "name", "默认" }, { "userid", toStd(kUser) } }, true);
        });
    }));
    QCoro::waitFor(AccountErase::run(kUser));
}

using Step = void (*)(QRandomGenerator &);
// The one list of step names: main tests OP against it and prints it in the usage text, so a new
// step only needs an entry here to be runnable. Its invariants go into check().
const std::map<QString, Step> &steps()
{
    static const std::map<QString, Step> s { { QStringLiteral("bill_save"), stepBillSave },
        { QStringLiteral("installment"), stepInstallment }, { QStringLiteral("repeat_task"), stepRepeatTask },
        { QStringLiteral("deposit"), stepDeposit }, { QStringLiteral("category_delete"), stepCategoryDelete },
        { QStringLiteral("merge"), stepMerge }, { QStringLiteral("sync_reset"), stepSyncReset },
        { QStringLiteral("account_erase"), stepAccountErase } };
    return s;
}

bool needsServer(const QString &op)
{
    return op == QStringLiteral("sync_reset");
}

// Seeds bills 1 to 300 under the server's user, then signs in. After this the session belongs to
// that user and no longer to kUser. Called by work() and by the sync_reset check.
void startServer()
{
    gServer = std::make_unique<Server>();
    std::vector<Json> bills;
    for (qint64 id = 1; id <= kServerBills; ++id) {
        Bill b = bill(id, Bill::Spend, 3, Bill::StatusSynced);
        b.userid = gServer->uid;
        bills.push_back(b.toJson());
    }
    gServer->sync->seedBills(gServer->uid, bills);
    gServer->signIn();
}

int work(const QString &op, const QString &dir)
{
    const Step step = steps().at(op);
    Folder folder(dir);
    if (needsServer(op))
        startServer();
    // Seeds only a folder without accounts, so a later run on the same folder goes on from what
    // the kill left. The erase step makes its own rows.
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM user_asset")) == 0
        && op != QStringLiteral("account_erase"))
        seedBase();
    std::printf("ready\n");
    // Output to a pipe is buffered; without the flush a parent waiting for this line would not see
    // it, since the loop below never ends.
    std::fflush(stdout);
    // Seeded afresh for each process, so repeated runs on one folder do not replay the same steps.
    QRandomGenerator rnd(QRandomGenerator::global()->generate());
    for (;;)
        step(rnd);
}

// ---- the invariants ----

struct Checker {
    // Faults are collected, not thrown, so one check reports every broken rule it finds.
    QStringList faults;
    void expect(bool ok, const QString &what)
    {
        if (!ok)
            faults << what;
    }
};

// Works the balances out again from nothing: the starting money plus the changes of every live
// single bill, compared with what each account row holds. A bill saved without its balance change,
// or the reverse, shows up as a difference.
void checkBalances(Checker &k)
{
    std::map<qint64, double> expected;
    for (qint64 id : kAccounts)
        expected[id] = kStartMoney;
    for (const Json &row :
        query(QStringLiteral("SELECT id, type, money, fromid, targetid, assetid FROM user_bill "
                             "WHERE status <> 0 AND packid = -1"))) {
        Bill b = bill(row["id"].get<qint64>(), int(row["type"].get<qint64>()), row["money"].get<double>());
        b.fromid = row["fromid"].is_number() ? row["fromid"].get<qint64>() : -1;
        b.targetid = row["targetid"].is_number() ? row["targetid"].get<qint64>() : -1;
        b.assetid = row["assetid"].is_number() ? row["assetid"].get<qint64>() : -1;
        for (const AccountAmount &a : saveRequest(b).changes)
            expected[a.assetId] += a.amount;
    }
    for (const Json &row : query(QStringLiteral("SELECT id, money FROM user_asset"))) {
        const qint64 id = row["id"].get<qint64>();
        const double money = row["money"].get<double>();
        // Sums of doubles added in another order may differ in the last digits, hence the
        // tolerance.
        k.expect(std::abs(money - expected[id]) < 1e-6,
            QStringLiteral("account %1 holds %2, its bills make %3").arg(id).arg(money).arg(expected[id]));
    }
}

void checkPacks(Checker &k, const QString &table, const QString &countColumn)
{
    // The left join keeps packs without any bill, and COUNT(b.id) skips the nulls it yields, so a
    // plan of 12 with no bills is reported as 0 of 12. HAVING returns only the packs that do not
    // match.
    for (const Json &row :
        query(QStringLiteral("SELECT p.packid AS pack, p.%1 AS n, COUNT(b.id) AS bills FROM %2 p "
                             "LEFT JOIN user_bill b ON b.packid = p.packid GROUP BY p.packid "
                             "HAVING COUNT(b.id) <> p.%1")
                  .arg(countColumn, table)))
        k.expect(false,
            QStringLiteral("%1 %2 has %3 of its %4 bills")
                .arg(table)
                .arg(row["pack"].get<qint64>())
                .arg(row["bills"].get<qint64>())
                .arg(row["n"].get<qint64>()));
    // The other direction: bills that name a pack for which there is no row.
    const qint64 orphans
        = scalar(QStringLiteral("SELECT COUNT(*) FROM user_bill WHERE packid <> -1 AND packid "
                                "NOT IN (SELECT packid FROM %1)")
                     .arg(table));
    k.expect(orphans == 0, QStringLiteral("%1 bills of no %2").arg(orphans).arg(table));
}

int check(const QString &op, const QString &dir)
{
    // Opening the folder is part of the test: SQLite undoes a transaction that the kill cut short
    // when the database is next read, so the queries below see what the app would see.
    Folder folder(dir);
    Checker k;
    const Rows integrity = query(QStringLiteral("PRAGMA integrity_check"));
    // SQLite answers a sound database with a single row "ok" and lists each problem in a row of
    // its own otherwise.
    k.expect(integrity.size() == 1 && integrity.front().begin().value() == "ok",
        QStringLiteral("integrity_check"));
    const qint64 orphanCategories = scalar(QStringLiteral(
        "SELECT COUNT(*) FROM user_bill WHERE cateid > 0 AND cateid NOT IN (SELECT id FROM category)"));
    if (op != QStringLiteral("account_erase") && op != QStringLiteral("sync_reset"))
        k.expect(
            orphanCategories == 0, QStringLiteral("%1 bills of a missing category").arg(orphanCategories));
    if (op == QStringLiteral("bill_save") || op == QStringLiteral("deposit"))
        checkBalances(k);
    if (op == QStringLiteral("installment"))
        checkPacks(k, QStringLiteral("user_installment"), QStringLiteral("totalcount"));
    if (op == QStringLiteral("repeat_task"))
        checkPacks(k, QStringLiteral("user_repeattask"), QStringLiteral("count"));
    if (op == QStringLiteral("deposit")) {
        // Tested both ways, since either half of the write could be the one left alone.
        k.expect(scalar(QStringLiteral("SELECT COUNT(*) FROM saving_transaction WHERE billid NOT IN "
                                       "(SELECT id FROM user_bill)"))
                == 0,
            QStringLiteral("a deposit without its bill"));
        k.expect(scalar(QStringLiteral("SELECT COUNT(*) FROM user_bill WHERE id NOT IN "
                                       "(SELECT billid FROM saving_transaction)"))
                == 0,
            QStringLiteral("a transfer bill without its deposit"));
    }
    if (op == QStringLiteral("merge")) {
        const Json times = storedTimes();
        // The source with the highest id is the newest, as nextId only goes up.
        const qint64 last = scalar(QStringLiteral("SELECT MAX(bookid) FROM user_book2"));
        for (const Json &row :
            query(QStringLiteral("SELECT bookid FROM user_book2 WHERE bookid <> ?"), { kTargetBook })) {
            const qint64 book = row["bookid"].get<qint64>();
            const qint64 n
                = scalar(QStringLiteral("SELECT COUNT(*) FROM user_bill WHERE bookid = ?"), { book });
            // A merge moves all five bills or none; a count from 1 to 4 means it was cut in two.
            k.expect(n == 0 || n == kMergeBills,
                QStringLiteral("book %1 half merged (%2 bills)").arg(book).arg(n));
            if (n == 0) {
                k.expect(!times.contains(DataSyncPullImpl::bookTimeKey(book)),
                    QStringLiteral("merged book %1 keeps its pull position").arg(book));
                // Only the newest book can answer for the target's position, because each
                // stepMerge writes that position again before it merges. With books 1011 and 2012
                // in the table, a position found there may have been set for 2012 and says nothing
                // about 1011.
                if (book == last)
                    k.expect(!times.contains(DataSyncPullImpl::bookTimeKey(kTargetBook)),
                        QStringLiteral("the target keeps its pull position after book %1 merged").arg(book));
            }
        }
    }
    if (op == QStringLiteral("sync_reset")) {
        // Comes before the settings are read: they are kept per user, and startServer signs in the
        // server's user.
        startServer();
        const qint64 have = scalar(
            QStringLiteral("SELECT COUNT(*) FROM user_bill WHERE id BETWEEN 1 AND ? AND status <> 0"),
            { kServerBills });
        const qint64 stale
            = scalar(QStringLiteral("SELECT COUNT(*) FROM user_bill WHERE id > ?"), { kServerBills });
        const Json times = storedTimes();
        // A stored position or cursor tells the next pull to skip what lies before it.
        const bool claimsDone
            = times.contains("-1") || KV::getUserString(DataSyncPullImpl::kCursorKey).has_value();
        // Missing bills are fine while nothing claims progress, as the next pull then fetches
        // them: 120 of 300 without a position passes, 120 with a cursor does not.
        k.expect(have == kServerBills || !claimsDone,
            QStringLiteral("%1 of the server's %2 bills here while the pull position says more")
                .arg(have)
                .arg(kServerBills));
        // Stale bills come in fives and must go together, so any remainder means a drop was cut
        // short.
        k.expect(stale % 5 == 0, QStringLiteral("a drop half done (%1 stale bills)").arg(stale));
        // With the stale bills gone, the server's copy has to be complete. An empty table is let
        // through.
        if (stale == 0 && scalar(QStringLiteral("SELECT COUNT(*) FROM user_bill")) > 0)
            k.expect(
                have == kServerBills, QStringLiteral("stale bills dropped before the server's copy arrived"));
    }
    if (op == QStringLiteral("account_erase")) {
        // As the start does: an interrupted erase is finished first.
        const bool finished = QCoro::waitFor(AccountErase::finishPending());
        k.expect(finished, QStringLiteral("the pending erase did not finish"));
        const qint64 bills
            = scalar(QStringLiteral("SELECT COUNT(*) FROM user_bill WHERE userid = ?"), { kUser });
        const qint64 assets
            = scalar(QStringLiteral("SELECT COUNT(*) FROM user_asset WHERE userid = ?"), { kUser });
        const qint64 cats
            = scalar(QStringLiteral("SELECT COUNT(*) FROM category WHERE userid = ?"), { kUser });
        // Two states are allowed: all rows gone, or a whole account the erase never began on. The
        // bills are tested as a multiple of twenty, the number one round inserts.
        const bool none = bills == 0 && assets == 0 && cats == 0;
        const bool whole = bills > 0 && bills % 20 == 0 && assets == 2 && cats == 1;
        k.expect(none || whole,
            QStringLiteral("half-erased account: %1 bills, %2 accounts, %3 categories")
                .arg(bills)
                .arg(assets)
                .arg(cats));
        // The marker must be gone in both states; one that stayed would have the next start finish
        // an erase again.
        k.expect(!KV::getSysString(AccountErase::kPendingKey), QStringLiteral("the erase marker stays"));
    }
    for (const QString &f : k.faults)
        std::printf("VIOLATION %s: %s\n", qPrintable(op), qPrintable(f));
    std::fflush(stdout);
    // 0 means all rules hold and 1 that one is broken; main keeps 2 for wrong arguments.
    return k.faults.isEmpty() ? 0 : 1;
}

// ---- the large first pull ----

// The device's side: pulls until a run goes through to the last page.
int pullClient(const QString &url, const QString &uid, const QString &token, const QString &dir)
{
    Folder folder(dir);
    pointAt(url);
    // Replaces the account that Folder set, so the settings and the cursor are kept under the
    // pulled user's id, where storedCursorOffset looks for them.
    SessionContext::instance().setAccount(uid, token);
    DataSyncPullImpl puller;
    // A run that stops early is repeated in this process, fifty times at most. After that the exit
    // code 1 makes runDevice start a new process.
    for (int runs = 1; runs <= 50; ++runs) {
        if (QCoro::waitFor(puller.start()).complete) {
            // Flushed before the process ends, so the settings file holds the final state.
            KV::flush();
            std::printf("complete runs=%d\n", runs);
            return 0;
        }
    }
    return 1;
}

// The i-th bill of the large book, the same whichever server holds it.
Bill largeBookBill(qint64 i, const QString &uid, qint64 bookId)
{
    // Every field follows from i: bill 12345 is a spend (12345 % 7 is 4) of 23.45 at time
    // 1500370350. The ids start near the top of the 64-bit range, so a loss of precision on the
    // way would show in the checksum.
    Bill b = bill(9000000000000000000LL + i, i % 7 == 0 ? Bill::Income : Bill::Spend, double(i % 10000) / 100,
        Bill::StatusSynced);
    b.userid = uid;
    b.bookId = bookId;
    b.cateid = -1;
    b.time = 1500000000 + i * 30;
    return b;
}

// What the checksum reads of a bill: its id, type, amount and time.
QByteArray digestLine(qint64 id, qint64 type, double money, qint64 time)
{
    // Two decimals give the same text for an amount before and after its trip through JSON and
    // SQLite. The commas and the line end keep neighbouring fields from running together.
    return QByteArray::number(id) + ',' + QByteArray::number(type) + ',' + QByteArray::number(money, 'f', 2)
        + ',' + QByteArray::number(time) + '\n';
}

QByteArray seededDigest(qint64 count, const QString &uid, qint64 bookId)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Hashed in the order of i, which is also id order. readPulled sorts by id to match; the
    // checksum depends on the order.
    for (qint64 i = 0; i < count; ++i) {
        const Bill b = largeBookBill(i, uid, bookId);
        h.addData(digestLine(b.id, b.type, b.money, b.time));
    }
    return h.result();
}

struct Pulled {
    qint64 rows = 0;
    // Fewer distinct ids than rows would mean that a page was stored twice after a restart.
    qint64 distinct = 0;
    QByteArray digest;
};

// The device's table as it is on disk, read on a connection of this process.
Pulled readPulled(const QString &dir)
{
    Pulled out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pulled"));
        db.setDatabaseName(QDir(dir).filePath(QStringLiteral("dovane.db")));
        // Read-only, so taking the figures cannot alter the device's database or create an empty
        // one.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // If the file does not open, the counts stay 0 and the digest empty, which report() counts
        // as a mismatch.
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id) FROM user_bill"));
            q.next();
            out.rows = q.value(0).toLongLong();
            out.distinct = q.value(1).toLongLong();
            QCryptographicHash h(QCryptographicHash::Sha256);
            // The second query walks the whole table, so its rows are streamed and not kept.
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT id, type, money, time FROM user_bill ORDER BY id"));
            while (q.next())
                h.addData(digestLine(q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDouble(),
                    q.value(3).toLongLong()));
            out.digest = h.result();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pulled"));
    return out;
}

// The bills the device's table holds now; -1 while it cannot be read.
qint64 heldBills(const QString &dir)
{
    const QString path = QDir(dir).filePath(QStringLiteral("dovane.db"));
    // The device may not have made its database yet; -1 stands for that and for a failed read, and
    // is below any kill limit.
    if (!QFile::exists(path))
        return -1;
    qint64 n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("held"));
        db.setDatabaseName(path);
        // No waiting on a lock: a busy table gives -1 at once, and the watcher simply asks again.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM user_bill")) && q.next())
                n = q.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("held"));
    return n;
}

// Where the device's stored cursor says its next run goes on (the server's
// page offset), read from its settings file; -1 when it keeps none.
qint64 storedCursorOffset(const QString &dir, const QString &uid)
{
    QFile f(QDir(dir).filePath(QStringLiteral("kv.json")));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const Json kv = parseJsonOrDiscarded(f.readAll());
    // User settings are stored under the user id, an underscore and the key.
    const std::string key = toStd(uid + QLatin1Char('_') + DataSyncPullImpl::kCursorKey);
    if (!kv.is_object() || !kv.contains(key) || !kv[key].is_string())
        return -1;
    // The cursor is JSON text inside a JSON string, so it is parsed a second time.
    const Json cursor = parseJsonOrDiscarded(fromStd(kv[key].get<std::string>()));
    return cursor.is_object() && cursor.value("pageoffset", Json()).is_number_integer()
        ? cursor["pageoffset"].get<qint64>()
        : -1;
}

// The device's process started on `dir` until a run of it completes (five
// starts at most); `child` is the running one's id, for whoever kills it.
struct DeviceRuns {
    int starts = 0;
    bool done = false;
    // Time over all starts, including the reads of the device's files between them.
    double seconds = 0;
    std::vector<qint64> heldAtStart; // the bills in the table as each start began
    std::vector<qint64> cursorAtStart; // the stored cursor's offset then
};

DeviceRuns runDevice(const QString &self, const QString &url, const QString &uid, const QString &token,
    const QString &dir, std::atomic<qint64> &child, const std::function<void()> &afterStart = {})
{
    DeviceRuns r;
    QElapsedTimer timer;
    timer.start();
    while (!r.done && r.starts < 5) {
        ++r.starts;
        // Taken before the process starts, so each entry shows what the previous start left
        // behind. An unreadable table counts as 0.
        r.heldAtStart.push_back(std::max<qint64>(heldBills(dir), 0));
        r.cursorAtStart.push_back(storedCursorOffset(dir, uid));
        QProcess p;
        // Errors go straight to this process's stderr; stdout is held back for the line printed
        // after the process ends.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(self, { QStringLiteral("pull-client"), url, uid, token, dir });
        p.waitForStarted();
        // Set only while a process is running and put back to 0 once it has ended; whoever kills
        // tests for a value above 0 first.
        child = p.processId();
        p.waitForFinished(-1);
        child = 0;
        // A process ended by SIGKILL counts as a crash exit, so the loop starts it again on the
        // same folder.
        r.done = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (afterStart)
            afterStart();
        std::printf("start %d: %s %s\n", r.starts, p.exitStatus() == QProcess::CrashExit ? "killed" : "ended",
            p.readAllStandardOutput().trimmed().constData());
        std::fflush(stdout);
    }
    r.seconds = double(timer.elapsed()) / 1000;
    return r;
}

// The figures of one large pull; true when the table is the seeded book.
bool report(const char *server, qint64 count, const DeviceRuns &runs, const QByteArray &seeded,
    const QString &dir, const QString &extra)
{
    const Pulled p = readPulled(dir);
    const bool same = p.digest == seeded;
    QStringList held, cursor;
    for (qint64 n : runs.heldAtStart)
        held << QString::number(n);
    for (qint64 n : runs.cursorAtStart)
        cursor << QString::number(n);
    std::printf(
        "pull server=%s bills=%lld starts=%d held_at_starts=%s cursor_at_starts=%s %s seconds=%.1f rows=%lld "
        "distinct=%lld checksum_match=%s complete=%s\n",
        server, (long long)count, runs.starts, qPrintable(held.join(u'/')), qPrintable(cursor.join(u'/')),
        qPrintable(extra), runs.seconds, (long long)p.rows, (long long)p.distinct, same ? "yes" : "no",
        runs.done ? "yes" : "no");
    // All four are needed: the checksum for the contents, a complete run, and both counts for
    // bills missing or stored twice.
    return same && runs.done && p.rows == count && p.distinct == count;
}

int pull(const QString &self, qint64 count, int killAtPage)
{
    installTestSigning();
    Server s;
    std::vector<Json> bills;
    bills.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        bills.push_back(largeBookBill(i, s.uid, 1).toJson());
    s.sync->seedBills(s.uid, bills);
    // The server has its copy by now; the JSON of a large book need not stay in memory during the
    // timed pull.
    bills.clear();
    // Computed from the generator and not read back from the server, so a fault on either side
    // shows.
    const QByteArray seeded = seededDigest(count, s.uid, 1);
    const QString token = s.peer->issueToken(s.uid);
    QTemporaryDir dir;
    // The device's process, killed by SIGKILL once the stand-in has served
    // `killAtPage` pages, then started again on what it left.
    std::atomic<qint64> child { 0 };
    // Starts as true when no page is given, which turns the kill off.
    std::atomic<bool> killed { killAtPage <= 0 };
    s.sync->setAfterPullPage([&](int pages) {
        // The flag goes up before the signal, so later pages do not kill the process started next.
        // The test on `child` keeps kill from being called with 0, which would signal this
        // process's whole group.
        if (!killed && pages >= killAtPage && child > 0) {
            killed = true;
            ::kill(pid_t(child.load()), SIGKILL);
        }
    });
    qint64 resumedAt = -1;
    qsizetype before = 0;
    const DeviceRuns runs = runDevice(self, s.server.baseUrl(), s.uid, token, dir.path(), child, [&] {
        // `before` is the number of pull requests seen when the last start ended, so it is also
        // the index of the next start's first request. If the first start made 7, pulls[7] shows
        // the offset where the second went on. It stays -1 when there was only one start.
        const auto pulls = s.server.requestsTo("/syncv2/pull");
        if (before > 0 && resumedAt < 0 && pulls.size() > before)
            resumedAt = pulls[before].formField(QStringLiteral("pageoffset")).toLongLong();
        before = pulls.size();
    });
    const QString extra = QStringLiteral("requests=%1 resumed_at_offset=%2")
                              .arg(s.server.requestsTo("/syncv2/pull").size())
                              .arg(resumedAt);
    return report("stand-in", count, runs, seeded, dir.path(), extra) ? 0 : 1;
}

// The same book in dovane-server's own store, pulled by the device over
// loopback HTTP. The server has no page hook, so a kill goes once the
// device's table holds `killAtBills` bills.
int ownPull(const QString &self, qint64 count, qint64 killAtBills)
{
    installTestSigning();
    QTemporaryDir serverDir;
    OwnServer server(serverDir.path(), SigningConstants::fromDeploySettings(), QStringLiteral("com.kill"));
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(error));
        return 1;
    }
    const QString uid = QStringLiteral("pull1");
    const QString token = server.addUser(uid);
    QElapsedTimer seeding;
    seeding.start();
    // The default book (-1) is the user's own book on the server.
    if (!server.pushBills(uid, count, 10000, [&](qint64 i) { return largeBookBill(i, uid, -1).toJson(); })) {
        std::fprintf(stderr, "the server refused the seeded bills\n");
        return 1;
    }
    const double seedSeconds = double(seeding.elapsed()) / 1000;
    const QByteArray seeded = seededDigest(count, uid, -1);
    std::printf("seeded %lld bills in %.1f s\n", (long long)count, seedSeconds);
    std::fflush(stdout);

    QTemporaryDir dir;
    std::atomic<qint64> child { 0 };
    // Tells the watcher to stop when the device ends without having reached the limit.
    std::atomic<bool> finished { false };
    // Written by the watcher thread and read here only after the join, so it needs no atomic.
    qint64 killedAt = -1;
    std::thread watcher;
    if (killAtBills > 0)
        watcher = std::thread([&] {
            while (!finished) {
                // Polled every 20 ms, so the table may be past the limit when it is seen; the
                // count actually read is what gets reported. The watcher returns after one kill,
                // leaving later starts alone.
                const qint64 held = heldBills(dir.path());
                if (held >= killAtBills && child > 0) {
                    killedAt = held;
                    ::kill(pid_t(child.load()), SIGKILL);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    const DeviceRuns runs = runDevice(self, server.baseUrl(), uid, token, dir.path(), child);
    // Has to come before the join, which would otherwise wait for ever on a watcher that never
    // reached its limit.
    finished = true;
    if (watcher.joinable())
        watcher.join();
    const QString extra = QStringLiteral("killed_holding=%1").arg(killedAt);
    return report("own", count, runs, seeded, dir.path(), extra) ? 0 : 1;
}

} // namespace

// Picks the mode from the first argument; anything unknown or with a wrong number of arguments
// falls through to the usage text and exit code 2. A kill limit left out reads as 0, which means
// no kill.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QStringLiteral("pull") && args.size() >= 3)
        return pull(app.applicationFilePath(), args[2].toLongLong(), args.value(3).toInt());
    if (mode == QStringLiteral("own-pull") && args.size() >= 3)
        return ownPull(app.applicationFilePath(), args[2].toLongLong(), args.value(3).toLongLong());
    // Not in the usage text: runDevice starts this same program in this mode as the device's
    // process, with the address, user, token and folder.
    if (mode == QStringLiteral("pull-client") && args.size() == 6)
        return pullClient(args[2], args[3], args[4], args[5]);
    if ((mode == QStringLiteral("work") || mode == QStringLiteral("check")) && args.size() == 4
        && steps().count(args[2]))
        return mode == QStringLiteral("work") ? work(args[2], args[3]) : check(args[2], args[3]);
    std::fprintf(stderr,
        "usage: kill_driver work|check OP DIR | pull BILLS [KILL_AT_PAGE] | own-pull BILLS "
        "[KILL_AT_BILLS]\nOP: ");
    for (const auto &s : steps())
        std::fprintf(stderr, "%s ", qPrintable(s.first));
    std::fprintf(stderr, "\n");
    return 2;
}
