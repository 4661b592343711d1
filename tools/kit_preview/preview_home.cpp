// The desktop home with a generated month of a few hundred bills: app bar,
// totals, the place of the dashboards and the period bill list.
#include "preview_registry.h"

#include "book/book_manager.h"
#include "common/records/category.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/period_bill_query.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/home/pc/home_page_for_pc.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

Category cat(qint64 id, const char *name, int type, int level = 1, qint64 parent = -1)
{
    Category c(type);
    c.id = id;
    c.name = QString::fromUtf8(name);
    c.level = level;
    c.parentId = parent;
    return c;
}

QList<Bill> generatedMonth(int count)
{
    const Category spends[] = { cat(11, "早餐", 0, 2, 10), cat(12, "午餐", 0, 2, 10), cat(20, "交通", 0),
        cat(30, "购物", 0), cat(40, "娱乐", 0), cat(50, "房租", 0) };
    const Category incomes[] = { cat(60, "工资", 1), cat(61, "奖金", 1) };
    const char *remarks[] = { "", "和同事", "地铁", "超市 买菜", "电影", "" };
    QRandomGenerator rng(29);
    QList<Bill> bills;
    const QDate first(2024, 3, 1);
    for (int i = 0; i < count; ++i) {
        Bill b;
        b.id = 1'700'000'000'000'100'000LL + i;
        b.userid = QStringLiteral("u1");
        b.bookId = -1;
        b.status = Bill::StatusSynced;
        const bool income = i % 23 == 0;
        b.type = income ? Bill::Income : Bill::Spend;
        const Category &c = income ? incomes[i % 2] : spends[rng.bounded(6)];
        b.category = c;
        b.cateid = c.id;
        if (c.parentId > 0)
            b.parentCategory = cat(10, "三餐", 0);
        b.money = income ? 3000 + rng.bounded(9000) : (rng.bounded(20000) + 50) / 100.0;
        b.remark = QString::fromUtf8(remarks[rng.bounded(6)]);
        const QDate day = first.addDays(rng.bounded(14));
        b.time = QDateTime(day, QTime(7 + rng.bounded(15), rng.bounded(60))).toSecsSinceEpoch();
        bills << b;
    }
    return bills;
}

void publishMonth()
{
    static QTemporaryDir dir;
    static bool stored = false;
    if (!stored && !qEnvironmentVariableIsSet("DOVANE_DATA_DIR")) {
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        KV::init();
    }
    stored = true;
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("tok"));
    Book book(3, QStringLiteral("u1"));
    book.name = QStringLiteral("日常账本");
    book.cover = QStringLiteral("-");
    bookManager().switchBook(book, false);
    const DateFilter march = DateFilter::create(2024, 3);
    homeTimeProvider().set(march);
    homeDataProvider().set(buildPeriodList(generatedMonth(300), march));
}

QWidget *home()
{
    publishMonth();
    return new HomePageForPC(false);
}

QWidget *periodHeader()
{
    publishMonth();
    return new MainBillListTopHeaderMobile(homeDataProvider().value(), [] {});
}

PreviewRegistrar registrar({
    { "home_pc", home, { 1400, 800 } },
    { "home_period_header", periodHeader, { 380, 160 } },
});

} // namespace
