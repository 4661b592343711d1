// The search read a page at a time against the whole search read at once:
// the same rows in the same order, and the same figures for the whole result
// and for every month, whichever way the search runs.
#include "../core/database/db_test_env.h"

#include "bean/asset.h"
#include "bean/billlist/range_bill_list_month.h"
#include "core/search/search_presenter_impl.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "support/session_reset.h"
#include "utils/decimal.h"
#include "utils/local_date.h"
#include "utils/money/dv_money_formatter.h"

namespace {

struct PagesView : SearchView {
    std::optional<SearchResult> first;
    QList<Bill> rows;
    QHash<QDate, StatSet> months;
    QList<int> pageSizes;
    QStringList failures;
    QStringList log;
    void take(const SearchResult &r)
    {
        rows << r.bills;
        pageSizes << int(r.bills.size());
        for (auto it = r.monthStats.cbegin(); it != r.monthStats.cend(); ++it)
            months.insert(it.key(), it.value());
    }
    void onGetListFromLocal(QString, SearchResult result) override
    {
        rows.clear();
        months.clear();
        pageSizes.clear();
        log << QStringLiteral("first %1").arg(result.bills.size());
        take(result);
        first = std::move(result);
    }
    void onMoreFromLocal(QString, SearchResult more) override
    {
        log << QStringLiteral("more %1").arg(more.bills.size());
        take(more);
    }
    void onSearchFailed(QString, QString message) override { failures << message; }
};

// What the summary and the month headers show of a set, to the cent.
QStringList shownFigures(const StatSet &s)
{
    const auto cents = [](double v) { return toFixedText(v, 2); };
    return { QStringLiteral("spend ") + cents(s.totalSpend()),
        QStringLiteral("income ") + cents(s.totalIncome()), QStringLiteral("balance ") + cents(s.jieYu()),
        QStringLiteral("transfer ") + cents(Decimal::add(s.transfer, s.creditHuanKuan)),
        QStringLiteral("baoxiao ") + cents(s.totalBaoXiao),
        QStringLiteral("bx income ") + cents(s.baoxiaoIncome),
        QStringLiteral("bx spend ") + cents(s.baoxiaoSpend), QStringLiteral("refund ") + cents(s.refund),
        QStringLiteral("rf income ") + cents(s.refundIncome),
        QStringLiteral("rf spend ") + cents(s.refundSpend), QStringLiteral("fee ") + cents(s.transferFee),
        QStringLiteral("coupon ") + cents(s.coupon), QStringLiteral("not count ") + cents(s.totalFlagCount()),
        QStringLiteral("not budget ")
            + cents(Decimal::add(std::fabs(s.totalFlagBoth), std::fabs(s.totalFlagNotBudget))),
        QStringLiteral("images ") + QString::number(s.imageCount) };
}

QList<qint64> idsOf(const QList<Bill> &bills)
{
    QList<qint64> ids;
    for (const Bill &b : bills)
        ids << b.id;
    return ids;
}

Book book(qint64 id)
{
    Book b;
    b.bookId = id;
    return b;
}

class SearchPagesTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        DVMoneyFormatter::initFromNative();
        useSessionUser(QStringLiteral("me"));
        SessionContext::instance().setTagEnabled(true);
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        fill();
    }

    static Bill bill(qint64 id, int type, double money, qint64 time, qint64 book = 1)
    {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("me");
        b.bookId = book;
        b.type = type;
        b.status = Bill::StatusSynced;
        b.time = time;
        b.createtime = time;
        b.updatetime = time;
        b.money = money;
        return b;
    }
    static BillExtra &extraOf(Bill &b)
    {
        if (!b.extra)
            b.extra = BillExtra();
        return *b.extra;
    }

    // Three months of bills of every kind the figures treat apart, written
    // as the program writes them, and a few rows as other versions left them.
    void fill()
    {
        const qint64 start = localSeconds(2024, 3, 1);
        const int types[] = { Bill::Spend, Bill::Spend, Bill::Income, Bill::Transfer, Bill::CreditRepay,
            Bill::Spend, Bill::InterestExpense, Bill::InterestIncome, Bill::DebtBorrow };
        std::vector<Bill> rows;
        for (int i = 0; i < 150; ++i) {
            Bill b = bill(1000 + i, types[i % 9], double((i * 3701) % 9000) / 100.0,
                start + qint64(i) * 53000, i % 10 == 9 ? 2 : 1);
            b.cateid = 11 + i % 3;
            b.assetid = i % 4;
            b.remark = i % 5 == 0 ? QStringLiteral("Lunch %1").arg(i) : QStringLiteral("note");
            switch (i % 10) {
            case 1:
                extraOf(b).tagIDs = QStringList { QStringLiteral("t%1").arg(i % 3) };
                break;
            case 2:
                extraOf(b).flag = 1 + i % 3; // not counted, not in budgets, both
                break;
            case 3:
                extraOf(b).transfee = i % 2 ? 2.5 : -1.25; // fee or coupon
                break;
            case 4: {
                CurrencyExtra cur;
                cur.srcSymbol = QStringLiteral("USD");
                cur.baseSymbol = QStringLiteral("CNY");
                cur.srcValue = 10;
                cur.baseValue = 72.3;
                cur.targetValue = 72.3;
                extraOf(b).curr = cur;
                break;
            }
            case 5:
                b.images = QStringList { QStringLiteral("a.jpg"), QStringLiteral("b.jpg") };
                break;
            case 6:
                extraOf(b); // the written defaults only
                break;
            default:
                break;
            }
            if (i % 37 == 0)
                b.status = Bill::StatusDeleted;
            rows.push_back(b);
        }
        // A refunded expense and its refund; a reimbursed bill with its
        // record; one not reimbursed.
        Bill spent = bill(9001, Bill::Spend, 50, start + 100);
        IdAmounts refunds;
        refunds.set(9002, 20);
        extraOf(spent).rfds = refunds;
        Bill refund = bill(9002, Bill::Refund, 20, start + 200);
        extraOf(refund).refundsid = 9001;
        Bill reimbursed = bill(9003, Bill::Baoxiao, 80, start + 40 * 86400);
        IdAmounts records;
        records.set(9004, 90);
        extraOf(reimbursed).bxs = records;
        Bill record = bill(9004, Bill::BaoxiaoRecord, 90, start + 41 * 86400);
        record.packId = 77;
        extraOf(record).bxsid = 9003;
        Bill open = bill(9005, Bill::Baoxiao, 33.3, start + 42 * 86400);
        for (Bill *b : { &spent, &refund, &reimbursed, &record, &open })
            rows.push_back(*b);
        awaitTask(BillDao().saveAll(std::move(rows)));
        // Rows in forms the program does not write.
        onDb<void>([start](SqlConnection &c) {
            const QString sql
                = QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, "
                                 "createtime, updatetime, bookid, extra, images, cateid) VALUES "
                                 "(?, 'me', ?, ?, 1, ?, ?, ?, 1, ?, ?, 11)");
            const QVariant none;
            c.execute(sql,
                { 9101, 0, 12.5, start + 300, start, start, QStringLiteral("{\"tags\":[\"t1\"]}"), none });
            c.execute(sql, { 9102, 0, 7.25, start + 400, start, start, QStringLiteral("not json {"), none });
            c.execute(sql,
                { 9103, 3, 4, start + 500, start, start, QStringLiteral("{\"transfee\":\"1.5\"}"), none });
            c.execute(sql, { 9104, 1, 30, start + 600, start, start, none, QStringLiteral("[]") });
            c.execute(sql, { 9105, 0, QStringLiteral("19.99"), start + 700, start, start, none, none });
            c.execute(sql, { 9106, 2, -6, start + 800, start, start, QStringLiteral("{\"flag\":0}"), none });
        });
    }

    // The whole search read at once, grouped as the page groups it.
    static std::unique_ptr<RangeBillListMonth> wholeList(const SearchCriteria &c)
    {
        QList<Bill> found
            = awaitTask(BillDao().search(search_rules::toBillSearchQuery(c, QStringLiteral("me"))));
        auto list = std::make_unique<RangeBillListMonth>(std::nullopt);
        list->refresh(search_rules::narrow(std::move(found), c), c.sortByTimeDesc);
        return list;
    }

    static void readAll(SearchPresenterImpl &presenter, const SearchCriteria &c)
    {
        awaitTask(presenter.searchFromLocal(c));
        for (int guard = 0; presenter.hasMore() && guard < 1000; ++guard)
            awaitTask(presenter.loadMore());
    }
};

} // namespace

TEST_F(SearchPagesTest, PagesAddUpToTheWholeSearchWithItsFiguresToTheCent)
{
    const auto base = [] {
        SearchCriteria c;
        c.books = { book(1) };
        return c;
    };
    struct Case {
        const char *what;
        std::function<void(SearchCriteria &)> set;
        bool inTable;
    };
    const std::vector<Case> cases {
        { "every bill, newest first", [](SearchCriteria &) {}, true },
        { "oldest first", [](SearchCriteria &c) { c.sortByTimeDesc = false; }, true },
        { "two books",
            [](SearchCriteria &c) {
                c.books = { book(1), book(2) };
            },
            true },
        { "one type",
            [](SearchCriteria &c) {
                c.typesFilter = TypesFilter(false);
                c.typesFilter.types = { Bill::Transfer };
            },
            true },
        { "an account",
            [](SearchCriteria &c) {
                Asset a;
                a.assetId = 2;
                c.assetsFilter = AssetsFilter(false, a);
            },
            true },
        { "chosen categories",
            [](SearchCriteria &c) {
                Category cat;
                cat.id = 12;
                c.categoriesFilter = CategoriesFilter({ cat });
            },
            true },
        { "amount range", [](SearchCriteria &c) { c.moneyFilter = MoneyFilter(10, 40); }, true },
        { "with images", [](SearchCriteria &c) { c.imageFilter = ImageFilter(1); }, true },
        { "remark keyword", [](SearchCriteria &c) { c.keyword = QStringLiteral("lunch"); }, false },
        { "flag filter", [](SearchCriteria &c) { c.billFlagFilter = BillFlagFilter(1); }, false },
        { "only without tags", [](SearchCriteria &c) { c.onlyNoTags = true; }, false },
        { "not counted left out", [](SearchCriteria &c) { c.includeNotCount = false; }, false },
    };
    for (const Case &k : cases) {
        SearchCriteria c = base();
        k.set(c);
        ASSERT_EQ(SearchPresenterImpl::tableDecides(c), k.inTable) << k.what;
        const auto whole = wholeList(c);
        ASSERT_FALSE(whole->bills().isEmpty()) << k.what;

        PagesView view;
        SearchPresenterImpl presenter(&view);
        presenter.setPageRows(7);
        readAll(presenter, c);
        ASSERT_TRUE(view.failures.isEmpty()) << k.what << ": " << view.failures.join(' ').toStdString();
        ASSERT_TRUE(view.first) << k.what;
        // A page holds the rows asked for, less a row the reader refuses.
        EXPECT_LE(view.pageSizes.first(), 7) << k.what;
        EXPECT_GE(view.pageSizes.first(), std::min<int>(6, int(whole->bills().size()))) << k.what;
        EXPECT_EQ(idsOf(view.rows), idsOf(whole->bills())) << k.what << ": the same rows in the same order";

        const BillListFigures &totals = view.first->totals;
        EXPECT_EQ(totals.count, whole->bills().size()) << k.what;
        EXPECT_EQ(totals.typeCounts, whole->typeCounts()) << k.what;
        EXPECT_EQ(shownFigures(totals.statSet), shownFigures(whole->statSet())) << k.what;
        for (qsizetype i = 0; i < qsizetype(whole->items().size()); ++i) {
            const BillGroupMonth *g = whole->groupAt(i);
            if (!g)
                continue;
            const QDate month = billMonthKey(g->time);
            ASSERT_TRUE(view.months.contains(month)) << k.what << " " << month.toString().toStdString();
            EXPECT_EQ(shownFigures(view.months.value(month)), shownFigures(g->statSet))
                << k.what << " " << month.toString().toStdString();
        }
    }
}

TEST_F(SearchPagesTest, AReloadKeepsTheRowsShownAndAnOlderSearchsPagesStop)
{
    SearchCriteria c;
    c.books = { book(1) };
    PagesView view;
    SearchPresenterImpl presenter(&view);
    presenter.setPageRows(10);
    awaitTask(presenter.searchFromLocal(c));
    awaitTask(presenter.loadMore());
    ASSERT_EQ(view.rows.size(), 20);

    // A reload asked for the rows shown gets them in one read.
    view.log.clear();
    awaitTask(presenter.searchFromLocal(c, int(view.rows.size())));
    EXPECT_EQ(view.log, QStringList { QStringLiteral("first 20") });

    // A page read for a search that a newer one replaced is dropped.
    view.log.clear();
    auto more = presenter.loadMore();
    SearchCriteria other = c;
    other.sortByTimeDesc = false;
    auto newer = presenter.searchFromLocal(other);
    awaitTask(std::move(more));
    awaitTask(std::move(newer));
    ASSERT_EQ(view.log.size(), 1) << "only the newer search reports: " << view.log.join(',').toStdString();
    EXPECT_TRUE(view.log.first().startsWith(QLatin1String("first")));
    EXPECT_LT(view.rows.first().time, view.rows.last().time);
}
