// Usage: DOVANE_DATA_DIR=DIR home_shot_seed [BILLS]
// Writes into DIR what a signed-in user with one book of BILLS generated
// bills (default 3000, over the last eight months) would have on disk, so
// that `./dev shot --seed` shows a full wide home. Nothing here ships.
#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/home_page/home_page_initer.h"
#include "core/kv/kv.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/session/session_context.h"
#include "core/snyc/pull/data_sync_pull_impl.h"
#include "core/startup/shipped_startup.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {
const QString kUser = QStringLiteral("900001");
constexpr qint64 kBook = 9001;

struct Kind {
    int type;
    const char *name;
    const char *remark;
    int low;
    int high;
};
const Kind kinds[] = {
    { 0, "餐饮", "午饭", 12, 80 },
    { 0, "交通", "地铁", 3, 30 },
    { 0, "购物", "日用品", 20, 400 },
    { 0, "娱乐", "电影", 40, 160 },
    { 0, "居住", "水电费", 80, 600 },
    { 0, "医疗", "药店", 15, 200 },
    { 1, "工资", "月薪", 9000, 16000 },
    { 1, "理财", "基金收益", 20, 900 },
};

std::vector<Category> rootsOf(int type)
{
    std::vector<Category> roots;
    qint64 id = 100;
    for (const Kind &k : kinds) {
        ++id;
        if (k.type != type)
            continue;
        Category c(type);
        c.id = id;
        c.bookId = kBook;
        c.name = QString::fromUtf8(k.name);
        roots.push_back(c);
    }
    return roots;
}

std::vector<Json> generatedRows(int count)
{
    // Bills spread over the last eight months, newest today.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 span = 240LL * 86400;
    std::vector<Json> rows;
    rows.reserve(count);
    QRandomGenerator rng(20240314);
    for (int i = 0; i < count; ++i) {
        const int pick = rng.bounded(100) < 4 ? 6 + int(rng.bounded(2)) : int(rng.bounded(6));
        const Kind &k = kinds[pick];
        Bill b;
        b.id = 1'700'000'000'000'100'000LL + i;
        b.userid = kUser;
        b.bookId = kBook;
        b.type = k.type;
        b.cateid = 101 + pick;
        b.remark = QString::fromUtf8(k.remark);
        b.money = double(k.low + int(rng.bounded(k.high - k.low))) + int(rng.bounded(100)) / 100.0;
        b.status = 1;
        b.time = now - qint64(double(span) * i / count) - qint64(rng.bounded(3600));
        b.createtime = b.updatetime = b.time;
        rows.push_back(b.toDbJson());
    }
    return rows;
}

// One transaction on the database thread.
QCoro::Task<void> insertBills(std::vector<Json> generated)
{
    auto rows = std::make_shared<const std::vector<Json>>(std::move(generated));
    const QString table = BillDao().getTableName();
    return DBProvider::db().run<void>([rows, table](SqlConnection &c) {
        c.transaction([&] {
            for (const Json &row : *rows)
                c.insert(table, row, true);
        });
    });
}

QCoro::Task<int> seed(int count)
{
    // The settings store as the app opens it (with its cipher).
    const AppInitHooks hooks = ShippedStartup::initHooks();
    auto openSettings = hooks.openSettings;
    co_await openSettings();
    Json user = Json::object();
    user["id"] = kUser.toStdString();
    user["name"] = "林小雨";
    user["time"] = QDateTime::currentSecsSinceEpoch() - 412 * 86400;
    const QString token = QStringLiteral("demo-token");
    AccountManager &account = AccountManager::instance();
    account.onPreLogin(user, token);
    account._saveUserInfo(user);
    account._saveToken(token);
    SessionContext::instance().setAccount(kUser, token);

    Book book(kBook, kUser);
    book.name = QStringLiteral("日常账本");
    book.cover = QStringLiteral("-");
    co_await BookDao().update(book);
    KV::saveUserInt(BookManager::kCurrentBookKey, kBook);

    std::vector<Category> spend = rootsOf(0);
    co_await CategoryDao().saveNewList(kUser, spend, 0, true);
    std::vector<Category> income = rootsOf(1);
    co_await CategoryDao().saveNewList(kUser, income, 1, true);

    co_await insertBills(generatedRows(count));
    // As after a session that synchronised and saw this build's change log a
    // moment ago: the picture shows the home, not the offline sandbox.
    const qint64 nowSec = QDateTime::currentSecsSinceEpoch();
    KV::saveUserString(DataSyncPullImpl::kTimesKey, QStringLiteral("{\"-1\":%1}").arg(nowSec));
    KV::saveUserInt(HomePageIniter::kRefreshTimeKey, nowSec * 1000);
    KV::saveSysBool(upgradeLogShownKey(QString::fromLatin1(DeviceInfoCompat::kBuildNumber)), true);
    KV::flush();
    std::printf("home_shot_seed: %d bills in book %lld\n", count, static_cast<long long>(kBook));
    co_return 0;
}

QCoro::Task<> run(int count)
{
    int code = 1;
    try {
        code = co_await seed(count);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "home_shot_seed: %s\n", e.what());
    }
    QCoreApplication::exit(code);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 3000;
    QTimer::singleShot(0, [count] { fireAndForget(run(count > 0 ? count : 3000), "home_shot_seed"); });
    const int code = app.exec();
    // The database thread outlives the application object; leave without
    // tearing it down (everything is committed by now).
    std::fflush(stdout);
    std::_Exit(code);
}
