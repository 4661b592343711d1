// Fills DATA_DIR with a demo account the app opens signed in:
//   dovane_demo_data DATA_DIR [BILLS] [--dense [N]] [--previous-indexes]
// BILLS (2000 unless given) spread over the last ten years as a household
// books them, the later years a little denser; --dense adds N more (200000
// unless given) to the current month, a month to stress the home with.
// --previous-indexes leaves the file with the bill indexes of an older
// release (book and time, user and time, status), as a user's file is when
// this release first opens it.
// The rows go through the app's own database and settings store, so the
// schema, the cipher and the migrations are the shipped ones.
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/kv/kv.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/startup/shipped_startup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

const QString kUser = QStringLiteral("demo-user");
constexpr qint64 kBook = 880001;
constexpr qint64 kSecondBook = 880002;

struct Root {
    qint64 id;
    const char *name;
    int type;
    QList<const char *> children;
};

const QList<Root> kCategories {
    { 901, "餐饮", 0, { "早餐", "午餐", "晚餐", "咖啡" } },
    { 902, "交通", 0, { "地铁", "打车", "加油" } },
    { 903, "购物", 0, { "日用", "衣服", "数码" } },
    { 904, "居住", 0, { "房租", "水电" } },
    { 905, "娱乐", 0, {} },
    { 906, "医疗", 0, {} },
    { 907, "学习", 0, {} },
    { 908, "人情", 0, {} },
    { 951, "工资", 1, {} },
    { 952, "奖金", 1, {} },
    { 953, "理财", 1, {} },
};

const char *const kRemarks[]
    = { "和同事午饭", "", "周末超市", "打车回家", "", "电影票", "房租", "", "生日礼物", "咖啡", "", "话费" };

Json categoryRow(qint64 id, const QString &name, int type, qint64 parent, int sort, qint64 book)
{
    return Json { { "id", id }, { "name", name.toStdString() }, { "type", type }, { "sort", sort },
        { "icon", "" }, { "userid", kUser.toStdString() }, { "parentid", parent },
        { "level", parent > 0 ? 2 : 1 }, { "editable", 1 }, { "bookid", book } };
}

Json accountRow(qint64 id, const char *name, double money, int type, int stype, int sort)
{
    return Json { { "id", id }, { "userid", kUser.toStdString() }, { "name", name }, { "icon", "" },
        { "money", money }, { "incount", 1 }, { "type", type }, { "stype", stype },
        { "createtime", 1700000000LL }, { "status", 0 }, { "sort", sort } };
}

// Two tag groups with their tags, a few archived, and one ungrouped tag.
void seedTags(SqlConnection &c)
{
    const std::string user = kUser.toStdString();
    struct G {
        const char *id;
        const char *name;
    };
    int sort = 0;
    for (const G &g : { G { "g1", "出行" }, G { "g2", "家庭" } })
        c.insert(QStringLiteral("bill_tag_groups"),
            Json { { "id", g.id }, { "name", g.name }, { "userid", user }, { "bookid", -1 },
                { "sort", sort++ }, { "createtime", 1700000000 } },
            true);
    struct T {
        const char *id;
        const char *group;
        const char *name;
        const char *color;
        int status;
    };
    sort = 0;
    for (const T &t : { T { "t1", "g1", "通勤", "2e98ff", 1 }, T { "t2", "g1", "旅行", "00a497", 1 },
             T { "t3", "g1", "出差", "ff8000", 2 }, T { "t4", "g2", "孩子", "dc0083", 1 },
             T { "t5", "g2", "宠物", "6d24da", 1 }, T { "t6", "g2", "装修", "884a39", 2 },
             T { "t7", nullptr, "报销", "db2323", 1 } })
        c.insert(QStringLiteral("bill_tags8"),
            Json { { "id", t.id }, { "groupid", t.group ? Json(t.group) : Json(nullptr) }, { "name", t.name },
                { "sort", sort++ }, { "bookid", -1 }, { "userid", user }, { "color", t.color },
                { "createtime", 1700000000 }, { "updatetime", 1700000000 }, { "status", t.status } },
            true);
}

void seed(SqlConnection &c, int bills, int dense)
{
    const std::string user = kUser.toStdString();
    for (const auto &[id, name] : { std::pair { kBook, "日常账本" }, std::pair { kSecondBook, "旅行" } })
        c.insert(QStringLiteral("user_book2"),
            Json { { "bookid", id }, { "userid", user }, { "name", name }, { "createtime", 1700000000 },
                { "sort", int(id - kBook) }, { "visible", 1 }, { "membercount", 1 } },
            true);
    QList<qint64> spend, income;
    for (qint64 book : { kBook, kSecondBook }) {
        const qint64 offset = book == kBook ? 0 : 1000;
        int sort = 0;
        for (const Root &r : kCategories) {
            const qint64 root = r.id + offset;
            c.insert(QStringLiteral("category"),
                categoryRow(root, QString::fromUtf8(r.name), r.type, -1, sort++, book), true);
            if (book == kBook)
                (r.type == 0 ? spend : income) << root;
            qint64 child = root * 10;
            for (const char *name : r.children) {
                ++child;
                c.insert(QStringLiteral("category"),
                    categoryRow(child, QString::fromUtf8(name), r.type, root, sort++, book), true);
                if (book == kBook)
                    spend << child;
            }
        }
    }
    c.insert(QStringLiteral("user_asset"), accountRow(701, "现金", 820.5, 1, 11, 0), true);
    c.insert(QStringLiteral("user_asset"), accountRow(702, "工资卡", 36200, 1, 12, 1), true);
    c.insert(QStringLiteral("user_asset"), accountRow(703, "信用卡", -3250.4, 2, 21, 2), true);
    c.insert(QStringLiteral("user_asset"), accountRow(704, "支付宝", 1288.66, 1, 12, 3), true);
    seedTags(c);

    QRandomGenerator rng(20261216);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    const qint64 tenYears = now - QDateTime(today.addYears(-10), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 monthStart
        = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 accounts[] = { 701, 702, 703, 704 };
    // One statement prepared once: a million rows through the generic
    // insert would take minutes.
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, type, remark, money, status, "
                             "cateid, time, createtime, updatetime, assetid, fromid, targetid, packid, "
                             "bookid, platform) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, -1, -1, -1, ?, 0)"));
    const QString userId = kUser;
    // Times first, then ids in their order the way the app makes them
    // (milliseconds of the entry, then a random 100000..199999): a real book
    // is written as it happens, so its ids follow its times, and the rows of
    // one month lie together in the table.
    std::vector<qint64> times;
    times.reserve(size_t(bills) + size_t(dense));
    // The density grows evenly from the oldest day to today, where it is
    // twice the oldest: age fraction x has density (2 - x) / 1.5.
    for (int i = 0; i < bills; ++i) {
        const double x = 2.0 - std::sqrt(4.0 - 3.0 * rng.generateDouble());
        times.push_back(now - 60 - qint64(x * double(tenYears - 60)));
    }
    const qint64 monthSpan = std::max<qint64>(1, now - 60 - monthStart);
    for (int i = 0; i < dense; ++i)
        times.push_back(monthStart + qint64(rng.generateDouble() * double(monthSpan)));
    std::sort(times.begin(), times.end());
    qint64 lastId = 0;
    for (const qint64 time : times) {
        const qint64 ms = time * 1000 + qint64(rng.bounded(1000));
        // Two bills of one millisecond keep distinct, rising ids.
        const qint64 id = std::max(lastId + 1, ms * 1000000 + 100000 + qint64(rng.bounded(100000)));
        lastId = id;
        const bool isIncome = rng.bounded(40) == 0;
        const QList<qint64> &pool = isIncome ? income : spend;
        const qint64 cate = pool[int(rng.bounded(pool.size()))];
        const double money = isIncome ? double(20000 + rng.bounded(300000)) / 100.0
                                      : double(300 + rng.bounded(30000)) / 100.0;
        const QVariantList values { id, userId, isIncome ? 1 : 0,
            QString::fromUtf8(kRemarks[rng.bounded(12)]), money, cate, time, time, time,
            accounts[rng.bounded(4)], kBook };
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw std::runtime_error("bill insert failed");
    }
}

// The bill indexes and tag table of an older release, in place of this one's.
void keepPreviousIndexes(SqlConnection &c)
{
    const auto rows
        = c.rawQuery(QStringLiteral("SELECT type, name FROM sqlite_master WHERE tbl_name IN "
                                    "('user_bill', 'user_bill_tag') AND type IN ('index', 'trigger') "
                                    "AND sql IS NOT NULL"));
    for (const Json &row : rows)
        c.execute(QStringLiteral("DROP %1 IF EXISTS %2")
                      .arg(fromStd(row["type"].get<std::string>()).toUpper(),
                          fromStd(row["name"].get<std::string>())));
    c.execute(QStringLiteral("DROP TABLE IF EXISTS user_bill_tag"));
    c.execute(QStringLiteral("CREATE INDEX user_bill_book_time ON user_bill (bookid, time)"));
    c.execute(QStringLiteral("CREATE INDEX user_bill_user_time ON user_bill (userid, time)"));
    c.execute(QStringLiteral("CREATE INDEX user_bill_status ON user_bill (status)"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dovane_demo_data DATA_DIR [BILLS] [--dense [N]] [--previous-indexes]\n");
        return 2;
    }
    qputenv("DOVANE_DATA_DIR", QByteArray(argv[1]));
    int bills = 2000;
    int dense = 0;
    bool previousIndexes = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--previous-indexes") == 0) {
            previousIndexes = true;
        } else if (std::strcmp(argv[i], "--dense") == 0) {
            dense = 200000;
            if (i + 1 < argc && argv[i + 1][0] != '-')
                dense = std::max(0, atoi(argv[++i]));
        } else {
            bills = std::max(0, atoi(argv[i]));
        }
    }

    QCoro::waitFor(ShippedStartup::initHooks().openSettings());
    // Signed in, with the token in the store's encrypted field as a sign-in leaves it.
    AccountManager &account = AccountManager::instance();
    const Json user { { "id", kUser.toStdString() }, { "name", "Demo" }, { "nickname", "Demo" } };
    account.onPreLogin(user, QStringLiteral("demo-token"));
    account._saveUserInfo(account.user());
    account._saveToken(account.token());
    KV::saveUserInt(BookManager::kCurrentBookKey, kBook);
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1); // the tag pages show their tags
    // This build's change log counts as read, so it does not cover the home in pictures.
    KV::saveSysBool(upgradeLogShownKey(QString::fromLatin1(DeviceInfoCompat::kBuildNumber)), true);

    bool ok = true;
    try {
        QCoro::waitFor(DBProvider::db().run<void>([bills, dense, previousIndexes](SqlConnection &c) {
            c.transaction([&] {
                seed(c, bills, dense);
                if (previousIndexes)
                    keepPreviousIndexes(c);
            });
        }));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo data: %s\n", e.what());
        ok = false;
    }
    DBProvider::shutdown();
    if (ok)
        std::printf("demo data: %d bills (%d more this month) in %s\n", bills, dense, argv[1]);
    return ok ? 0 : 1;
}
