// Fills DATA_DIR with a demo account the app opens signed in:
//   dovane_demo_data DATA_DIR [BILLS]
// The rows go through the app's own database and settings store, so the
// schema, the cipher and the migrations are the shipped ones.
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/database/database.h"
#include "core/database/sql_connection.h"
#include "core/kv/kv.h"
#include "core/startup/shipped_startup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#include <qcoro/qcorotask.h>

#include <cstdio>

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
        { "createtime", 1700000000000LL }, { "status", 0 }, { "sort", sort } };
}

void seed(SqlConnection &c, int bills)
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
    c.insert(QStringLiteral("user_asset"), accountRow(701, "现金", 820.5, 1, 12, 0), true);
    c.insert(QStringLiteral("user_asset"), accountRow(702, "工资卡", 36200, 1, 12, 1), true);
    c.insert(QStringLiteral("user_asset"), accountRow(703, "信用卡", -3250.4, 2, 21, 2), true);
    c.insert(QStringLiteral("user_asset"), accountRow(704, "支付宝", 1288.66, 1, 12, 3), true);

    // Bills over the last year, denser near today, in the main book.
    QRandomGenerator rng(20261216);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 span = 365LL * 86400;
    const qint64 accounts[] = { 701, 702, 703, 704 };
    for (int i = 0; i < bills; ++i) {
        const double u = rng.generateDouble();
        const qint64 time = now - qint64(u * u * double(span)) - 60;
        const bool isIncome = rng.bounded(12) == 0;
        const QList<qint64> &pool = isIncome ? income : spend;
        const qint64 cate = pool[int(rng.bounded(pool.size()))];
        const double money = isIncome ? double(200000 + rng.bounded(800000)) / 100.0
                                      : double(300 + rng.bounded(30000)) / 100.0;
        c.insert(QStringLiteral("user_bill"),
            Json { { "id", 1765000000000000000LL + i }, { "userid", user }, { "type", isIncome ? 1 : 0 },
                { "remark", kRemarks[rng.bounded(12)] }, { "money", money }, { "status", 1 },
                { "cateid", cate }, { "time", time }, { "createtime", time }, { "updatetime", time },
                { "assetid", accounts[rng.bounded(4)] }, { "fromid", -1 }, { "targetid", -1 },
                { "packid", -1 }, { "bookid", kBook }, { "platform", 0 } },
            true);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dovane_demo_data DATA_DIR [BILLS]\n");
        return 2;
    }
    qputenv("DOVANE_DATA_DIR", QByteArray(argv[1]));
    const int bills = argc > 2 ? std::max(0, atoi(argv[2])) : 2000;

    QCoro::waitFor(ShippedStartup::initHooks().openSettings());
    // Signed in, with the token in the store's encrypted field as a sign-in leaves it.
    AccountManager &account = AccountManager::instance();
    const Json user { { "id", kUser.toStdString() }, { "name", "Demo" }, { "nickname", "Demo" } };
    account.onPreLogin(user, QStringLiteral("demo-token"));
    account._saveUserInfo(account.user());
    account._saveToken(account.token());
    KV::saveUserInt(BookManager::kCurrentBookKey, kBook);

    bool ok = true;
    try {
        QCoro::waitFor(DBProvider::db().run<void>(
            [bills](SqlConnection &c) { c.transaction([&] { seed(c, bills); }); }));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo data: %s\n", e.what());
        ok = false;
    }
    DBProvider::shutdown();
    if (ok)
        std::printf("demo data: %d bills in %s\n", bills, argv[1]);
    return ok ? 0 : 1;
}
