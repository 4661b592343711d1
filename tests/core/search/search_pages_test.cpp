// The search read a page at a time against the whole search read at once:
// the same rows in the same order, and the same figures for the whole result
// and for every month, whichever way the search runs.
#include "../core/database/db_test_env.h"

#include "bean/asset.h"
#include "bean/billlist/range_bill_list_month.h"
#include "common/money/decimal.h"
#include "common/time/local_date.h"
#include "core/search/search_presenter_impl.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "database/bill_search_matches.h"
#include "database/period_sums_mark.h"
#include "search_test_support.h"
#include "support/session_reset.h"
#include "utils/money/dv_money_formatter.h"

#include <QScopeGuard>

namespace {

struct PagesView : SearchView {
    std::optional<SearchResult> first;
    QList<Bill> rows;
    QHash<QDate, StatSet> months;
    QList<int> pageSizes;
    QStringList failures;
    QStringList log;
    void take(const SearchResult &r, const QSet<QDate> &pending)
    {
        rows << r.bills;
        pageSizes << int(r.bills.size());
        for (auto it = r.monthStats.cbegin(); it != r.monthStats.cend(); ++it) {
            if (pending.contains(it.key()))
                monthFaults << QStringLiteral("a page gave ") + it.key().toString(Qt::ISODate);
            months.insert(it.key(), it.value());
        }
    }
    void onGetListFromLocal(QString, SearchResult result) override
    {
        rows.clear();
        months.clear();
        pageSizes.clear();
        log << QStringLiteral("first %1").arg(result.bills.size());
        take(result, result.monthsPending);
        first = std::move(result);
    }
    void onMoreFromLocal(QString, SearchResult more) override
    {
        log << QStringLiteral("more %1").arg(more.bills.size());
        take(more, first ? first->monthsPending : QSet<QDate>());
    }
    void onSearchFailed(QString, QString message) override { failures << message; }
    // As the search page: the rows first, the totals in a read of their own.
    bool rowsFirst = false;
    int totalsLater = 0;
    bool takesTotalsLater() const override { return rowsFirst; }
    void onTotalsFromLocal(QString, BillListFigures totals) override
    {
        ++totalsLater;
        log << QStringLiteral("totals");
        if (first)
            first->totals = std::move(totals);
    }
    // The first rows' months read after them: each named as pending, none
    // handed over twice or by a page.
    QStringList monthFaults;
    void onMonthsFromLocal(QString, QHash<QDate, StatSet> read) override
    {
        log << QStringLiteral("months %1").arg(read.size());
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            if (!first || !first->monthsPending.contains(it.key()) || months.contains(it.key()))
                monthFaults << QStringLiteral("the months read gave ") + it.key().toString(Qt::ISODate);
            months.insert(it.key(), it.value());
        }
    }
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

using search_test::bookWithId;
using search_test::idsOf;

class SearchPagesTest : public DbTestEnv {
protected:
    void SetUp() override
    {
        DbTestEnv::SetUp();
        DVMoneyFormatter::initFromNative();
        useSessionUser(QStringLiteral("me"));
        SessionContext::instance().setTagEnabled(true);
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
        // The table's way for every keyword it decides, as a large file
        // goes for a keyword of many matches; the tests of few matches set
        // it back.
        bill_search_matches::_setMostCandidatesMatchedInMemory(0);
        fill();
    }
    void TearDown() override
    {
        bill_search_matches::_setMostCandidatesMatchedInMemory(kMostInMemory);
        DbTestEnv::TearDown();
    }
    static constexpr qint64 kMostInMemory = 2000;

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
            b.remark = i % 5 == 0 ? QStringLiteral("Lunch %1").arg(i)
                                  : (i % 7 == 0 ? QStringLiteral("Snacks") : QStringLiteral("note"));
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
        spent.remark = QStringLiteral("Lunch out"); // found by a keyword, its refund not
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
            c.execute(sql,
                { 9107, 0, 3.5, start + 900, start, start, QStringLiteral("{\"transfee\":0.00,\"tags\":[]}"),
                    none });
            c.execute(sql, { 9108, 1, 8, start + 1000, start, start, QStringLiteral("null"), none });
            // What keywords find by name: a root category with a child, and tags.
            const QString category = QStringLiteral("INSERT INTO category (id, name, type, bookid, parentid, "
                                                    "level, userid) VALUES (?, ?, 0, 1, ?, ?, 'me')");
            c.execute(category, { 11, QStringLiteral("Food"), -1, 1 });
            c.execute(category, { 12, QStringLiteral("Snacks"), 11, 2 });
            c.execute(category, { 13, QStringLiteral("Travel"), -1, 1 });
            const QString tag
                = QStringLiteral("INSERT INTO bill_tags8 (id, name, userid, bookid) VALUES (?, ?, 'me', 1)");
            c.execute(tag, { QStringLiteral("t1"), QStringLiteral("Blue") });
            c.execute(tag, { QStringLiteral("t2"), QStringLiteral("Green") });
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

    // Both ways of the page, a page at a time, against the whole search:
    // the same rows in the same order, the same totals and month figures.
    static void expectPagesOfTheWholeSearch(const SearchCriteria &c, int pageRows, bool totalsApart = false)
    {
        const auto whole = wholeList(c);
        for (const bool rowsFirst : { false, true }) {
            SCOPED_TRACE(rowsFirst ? "rows before the totals" : "rows with the totals");
            PagesView view;
            view.rowsFirst = rowsFirst;
            SearchPresenterImpl presenter(&view);
            presenter.setPageRows(pageRows);
            readAll(presenter, c);
            ASSERT_TRUE(view.failures.isEmpty()) << view.failures.join(' ').toStdString();
            ASSERT_TRUE(view.first);
            if (totalsApart) {
                EXPECT_EQ(view.first->totalsPending, rowsFirst) << "the table decides the keyword";
            }
            EXPECT_EQ(idsOf(view.rows), idsOf(whole->bills()));
            EXPECT_TRUE(view.monthFaults.isEmpty()) << view.monthFaults.join(',').toStdString();
            const BillListFigures &totals = view.first->totals;
            EXPECT_EQ(totals.count, whole->bills().size());
            EXPECT_EQ(totals.typeCounts, whole->typeCounts());
            EXPECT_EQ(shownFigures(totals.statSet), shownFigures(whole->statSet()));
            for (qsizetype i = 0; i < qsizetype(whole->items().size()); ++i)
                if (const BillGroupMonth *g = whole->groupAt(i)) {
                    EXPECT_EQ(
                        shownFigures(view.months.value(billMonthKey(g->time))), shownFigures(g->statSet));
                }
        }
    }
};

} // namespace

TEST_F(SearchPagesTest, PagesAddUpToTheWholeSearchWithItsFiguresToTheCent)
{
    const auto base = [] {
        SearchCriteria c;
        c.books = { bookWithId(1) };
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
                c.books = { bookWithId(1), bookWithId(2) };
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
        { "remark keyword", [](SearchCriteria &c) { c.keyword = QStringLiteral("lunch"); }, true },
        { "remark keyword, oldest first",
            [](SearchCriteria &c) {
                c.keyword = QStringLiteral("lunch");
                c.sortByTimeDesc = false;
            },
            true },
        { "remark keyword, exact",
            [](SearchCriteria &c) {
                c.keyword = QStringLiteral("snacks");
                c.exactSearch = true;
            },
            true },
        { "keyword in two books",
            [](SearchCriteria &c) {
                c.keyword = QStringLiteral("lunch");
                c.books = { bookWithId(1), bookWithId(2) };
            },
            true },
        // A root category's name finds its subcategories' bills too.
        { "category name keyword", [](SearchCriteria &c) { c.keyword = QStringLiteral("food"); }, true },
        // Its letters have case partners outside ASCII: every row is matched in memory.
        { "keyword the table cannot narrow", [](SearchCriteria &c) { c.keyword = QStringLiteral("snack"); },
            true },
        // The amount, and the foreign amount of the currency bills.
        { "amount keyword", [](SearchCriteria &c) { c.keyword = QStringLiteral("10"); }, true },
        { "tag name keyword", [](SearchCriteria &c) { c.keyword = QStringLiteral("blue"); }, true },
        // Only the first book has the category and the tag: each book's totals keep its own match.
        { "category name keyword in two books",
            [](SearchCriteria &c) {
                c.keyword = QStringLiteral("food");
                c.books = { bookWithId(2), bookWithId(1) };
            },
            true },
        { "tag name keyword in two books",
            [](SearchCriteria &c) {
                c.keyword = QStringLiteral("blue");
                c.books = { bookWithId(2), bookWithId(1) };
            },
            true },
        { "keyword and an account",
            [](SearchCriteria &c) {
                c.keyword = QStringLiteral("note");
                Asset a;
                a.assetId = 3;
                c.assetsFilter = AssetsFilter(false, a);
            },
            true },
        { "keyword and a flag filter",
            [](SearchCriteria &c) {
                c.keyword = QStringLiteral("note");
                c.billFlagFilter = BillFlagFilter(1);
            },
            false },
        { "flag filter", [](SearchCriteria &c) { c.billFlagFilter = BillFlagFilter(1); }, false },
        { "only without tags", [](SearchCriteria &c) { c.onlyNoTags = true; }, false },
        { "not counted left out", [](SearchCriteria &c) { c.includeNotCount = false; }, false },
    };
    int readApart = 0; // searches whose totals came after their rows
    // The table's way, and the few matches' way (their candidates read
    // through the indexes and matched in memory).
    for (const qint64 most : { qint64(0), kMostInMemory })
        for (const Case &k : cases) {
            SCOPED_TRACE(most ? "few candidates matched in memory" : "the table's way");
            bill_search_matches::_setMostCandidatesMatchedInMemory(most);
            SearchCriteria c = base();
            k.set(c);
            ASSERT_EQ(SearchPresenterImpl::tableDecides(c), k.inTable) << k.what;
            const auto whole = wholeList(c);
            ASSERT_FALSE(whole->bills().isEmpty()) << k.what;

            for (const bool rowsFirst : { false, true }) {
                SCOPED_TRACE(rowsFirst ? "rows before the totals" : "rows with the totals");
                PagesView view;
                view.rowsFirst = rowsFirst;
                SearchPresenterImpl presenter(&view);
                presenter.setPageRows(7);
                readAll(presenter, c);
                ASSERT_TRUE(view.failures.isEmpty())
                    << k.what << ": " << view.failures.join(' ').toStdString();
                if (view.first && view.first->totalsPending) {
                    EXPECT_EQ(view.totalsLater, 1) << k.what;
                    readApart += most == 0;
                    // The first rows' months come in a read of their own,
                    // after the rows and before the totals.
                    EXPECT_FALSE(view.first->monthsPending.isEmpty()) << k.what;
                    ASSERT_GE(view.log.size(), 3) << k.what;
                    EXPECT_EQ(view.log.mid(1, 2),
                        QStringList({ QStringLiteral("months %1").arg(view.first->monthsPending.size()),
                            QStringLiteral("totals") }))
                        << k.what << ": " << view.log.join(',').toStdString();
                } else if (view.first) {
                    EXPECT_TRUE(view.first->monthsPending.isEmpty()) << k.what;
                }
                EXPECT_TRUE(view.monthFaults.isEmpty())
                    << k.what << ": " << view.monthFaults.join(',').toStdString();
                ASSERT_TRUE(view.first) << k.what;
                // A page holds the rows asked for, less a row the reader refuses.
                EXPECT_LE(view.pageSizes.first(), 7) << k.what;
                EXPECT_GE(view.pageSizes.first(), std::min<int>(6, int(whole->bills().size()))) << k.what;
                EXPECT_EQ(idsOf(view.rows), idsOf(whole->bills()))
                    << k.what << ": the same rows in the same order";

                const BillListFigures &totals = view.first->totals;
                EXPECT_EQ(totals.count, whole->bills().size()) << k.what;
                EXPECT_EQ(totals.typeCounts, whole->typeCounts()) << k.what;
                EXPECT_EQ(shownFigures(totals.statSet), shownFigures(whole->statSet())) << k.what;
                for (qsizetype i = 0; i < qsizetype(whole->items().size()); ++i) {
                    const BillGroupMonth *g = whole->groupAt(i);
                    if (!g)
                        continue;
                    const QDate month = billMonthKey(g->time);
                    ASSERT_TRUE(view.months.contains(month))
                        << k.what << " " << month.toString().toStdString();
                    EXPECT_EQ(shownFigures(view.months.value(month)), shownFigures(g->statSet))
                        << k.what << " " << month.toString().toStdString();
                }
            }
        }
    EXPECT_GE(readApart, 3) << "without keyword, and a remark and a category keyword";
}

TEST_F(SearchPagesTest, AReloadKeepsTheRowsShownAndAnOlderSearchsPagesStop)
{
    SearchCriteria c;
    c.books = { bookWithId(1) };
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

TEST_F(SearchPagesTest, PlainRowsAreThoseWhoseFiguresAreTypeAndAmountAndTheSumsReadTheirIndex)
{
    const auto plainIds = onDb<QSet<qint64>>([](SqlConnection &c) {
        QSet<qint64> ids;
        for (const Json &row :
            c.rawQuery(QStringLiteral("SELECT id FROM user_bill WHERE (" DOVANE_BILL_ROW_KIND ")!=0")))
            ids.insert(row["id"].get<qint64>());
        return ids;
    });
    // Rich rows that would be summed wrong as plain, and the forms the
    // program writes, which must not all go the slow way.
    struct Case {
        const char *what;
        qint64 id;
        bool plain;
    };
    const std::vector<Case> cases {
        { "no extra, as the program writes it", 1000 + 7, true },
        { "no extra, from another version", 9105, true },
        { "tags, as the program writes them", 1000 + 1, true },
        { "the written defaults", 1000 + 6, true },
        { "tags only, from another version", 9101, true },
        { "a flag", 1000 + 2, false },
        { "a fee", 1000 + 3, false },
        { "a foreign currency", 1000 + 4, false },
        { "images", 1000 + 5, false },
        { "refunded", 9001, false },
        { "a reimbursement", 9003, false },
        { "not JSON", 9102, false },
        { "a fee as text", 9103, false },
        { "empty images list", 9104, true },
    };
    for (const Case &k : cases)
        EXPECT_EQ(plainIds.contains(k.id), k.plain) << k.what;

    // The sums of a book come from the sums index in type order, the rich
    // rows from the same index: no pass that works the mark out row by row.
    const auto plan = [](const QString &sql) {
        return onDb<QString>([sql](SqlConnection &c) {
            QString text;
            for (const Json &row : c.rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, { 1, 0 }))
                text += fromStd(row["detail"].get<std::string>()) + QLatin1Char(';');
            return text;
        });
    };
    for (const BillRowKind kind : { BillRowKind::Summed, BillRowKind::Plain }) {
        const QString sums = plan(QStringLiteral("SELECT type, count(*), total(money) FROM user_bill WHERE "
                                                 "(bookid=? AND status!=?)")
            + billRowKindIs(kind) + QStringLiteral(" GROUP BY type"));
        EXPECT_TRUE(sums.contains(QLatin1String("USING INDEX user_bill_sums"))) << sums.toStdString();
        EXPECT_FALSE(sums.contains(QLatin1String("TEMP B-TREE"))) << sums.toStdString();
    }
    const QString rich = plan(QStringLiteral("SELECT * FROM user_bill WHERE (bookid=? AND status!=?)")
        + billRowKindIs(BillRowKind::Rich));
    EXPECT_TRUE(rich.contains(QLatin1String("USING INDEX user_bill_sums"))) << rich.toStdString();
}

// An amount keyword reads its candidates from the indexes wherever that
// pays (the remark index for the remarks, the amounts under each of the
// book's categories); what it finds is what the whole search finds, row
// for row and to the cent, and what the matching rules name.
TEST_F(SearchPagesTest, AmountKeywordsFindWhatTheWholeSearchFinds)
{
    const qint64 start = localSeconds(2024, 5, 1);
    onDb<void>([start](SqlConnection &c) {
        const QString sql = QStringLiteral(
            "INSERT INTO user_bill (id, userid, type, money, status, time, createtime, updatetime, bookid, "
            "remark, extra) VALUES (?, 'me', ?, ?, 1, ?, ?, ?, ?, ?, ?)");
        const QVariant none;
        const QString usd = QStringLiteral(
            "{\"curr\":{\"ss\":\"USD\",\"sv\":5,\"bs\":\"CNY\",\"bv\":36.15,\"ts\":\"CNY\",\"tv\":36.15}}");
        struct Row {
            qint64 id;
            int type;
            QVariant money;
            QVariant remark;
            QVariant extra;
            qint64 book;
        };
        const std::vector<Row> rows {
            { 9201, Bill::Spend, 0.5, none, none, 3 },
            { 9202, Bill::Spend, 5, QStringLiteral(""), none, 3 },
            { 9203, Bill::Spend, 5.001, QStringLiteral("taxi"), none, 3 },
            { 9204, Bill::Income, 4.996, QStringLiteral("bus"), QStringLiteral("{\"tags\":[\"t1\"]}"), 3 },
            { 9205, Bill::Income, 1000, QStringLiteral("bonus"), none, 3 },
            { 9206, Bill::Spend, -5, QStringLiteral("returned"), none, 3 },
            { 9207, Bill::Spend, 1234.56, QStringLiteral("rent"), none, 3 },
            { 9208, Bill::Spend, 36.15, QStringLiteral("abroad"), usd, 3 },
            { 9209, Bill::Spend, 12, QStringLiteral("paid 0.5 cash"), none, 3 },
            { 9210, Bill::Spend, 50, QStringLiteral("coffee"), none, 3 },
            { 9211, Bill::Spend, 0.05, QStringLiteral("tip"), none, 3 },
            { 9212, Bill::Spend, 5, QStringLiteral("Taxi"), none, 4 },
            // A remark kept as bytes, as another program may leave it.
            { 9301, Bill::Spend, 7, QByteArray("57"), none, 5 },
            { 9302, Bill::Spend, 3, QStringLiteral("7 up"), none, 5 },
        };
        for (const Row &r : rows)
            c.execute(sql,
                { r.id, r.type, r.money, start + r.id, start + r.id, start + r.id, r.book, r.remark,
                    r.extra });
        // Categories of every kind a row may hold, each over the amount.
        c.execute(
            QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, createtime, "
                           "updatetime, bookid, cateid) VALUES (9401, 'me', 0, 5, 1, ?, ?, ?, 7, NULL), "
                           "(9402, 'me', 0, 5, 1, ?, ?, ?, 7, 31), (9403, 'me', 0, 5, 1, ?, ?, ?, 7, -2), "
                           "(9404, 'me', 0, 4, 1, ?, ?, ?, 7, 31), (9405, 'me', 0, 5, 1, ?, ?, ?, 7, 32)"),
            QVariantList(15, start));
        // More distinct categories than stepping through them pays for.
        c.execute(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4100) "
                      "INSERT INTO user_bill (id, userid, type, money, status, time, createtime, updatetime, "
                      "bookid, cateid) SELECT 30000+i, 'me', 0, i%7, 1, ?+i, ?, ?, 8, i FROM n"),
            { start, start, start });
        // A book with more distinct remarks than stepping through them pays for.
        c.execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4100) "
                "INSERT INTO user_bill (id, userid, type, money, status, time, createtime, updatetime, "
                "bookid, remark) SELECT 20000+i, 'me', i%2, (i%90)/10.0, 1, ?+i, ?, ?, 6, 'r'||i FROM n"),
            { start, start, start });
    });
    struct Case {
        const char *keyword;
        QList<qint64> books;
        QList<qint64> found; // in book 3, newest first; empty: as the whole search
        bool indexed;
        bool exact = false;
        bool oldestFirst = false;
        qint64 readById = 50000; // the most candidates read one by one
    };
    const std::vector<Case> cases {
        // The amount to the cent, the foreign amount, and a remark holding the text.
        { "5", { 3 }, { 9209, 9208, 9204, 9203, 9202 }, true },
        { "5.00", { 3 }, { 9208, 9204, 9203, 9202 }, true },
        { "5", { 3 }, { 9208, 9204, 9203, 9202 }, true, true },
        { "5", { 3 }, { 9202, 9203, 9204, 9208, 9209 }, true, false, true },
        { "0.5", { 3 }, { 9209, 9201 }, true },
        { ".5", { 3 }, { 9209, 9201 }, true },
        { "0.05", { 3 }, { 9211 }, true },
        { "1000", { 3 }, { 9205 }, true },
        { "1234.56", { 3 }, { 9207 }, true },
        { "36.15", { 3 }, { 9208 }, true },
        // No amount: grouping, a negative amount, zero.
        { "1,000", { 3 }, {}, false },
        { "-5", { 3 }, {}, false },
        { "0", { 3 }, { 9209 }, false },
        // Two books, a remark in other case.
        { "taxi", { 3, 4 }, {}, false },
        { "5", { 4, 3 }, {}, true },
        // A remark that is no text, which the remark index does not hold.
        { "7", { 5 }, {}, true },
        // Many distinct remarks.
        { "7", { 6 }, {}, true },
        { "0.7", { 6 }, {}, true },
        // The amount under no category, under each category in turn, and
        // under more categories than stepping through them pays for.
        { "5", { 7 }, {}, true },
        { "4", { 8 }, {}, true },
        // More remarks of every book hold the digit than reading them one by
        // one pays for: the book's remarks and amounts are scanned instead.
        { "5", { 3 }, { 9209, 9208, 9204, 9203, 9202 }, true, false, false, 20 },
    };
    const auto restore = qScopeGuard([] { bill_search_matches::_setMostCandidatesReadById(50000); });
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.keyword) + (k.exact ? " exact" : "")
            + (k.oldestFirst ? " oldest first" : "") + " in book " + std::to_string(k.books.first())
            + " reading " + std::to_string(k.readById) + " by id");
        bill_search_matches::_setMostCandidatesReadById(k.readById);
        SearchCriteria c;
        for (qint64 id : k.books)
            c.books << bookWithId(id);
        c.keyword = QString::fromUtf8(k.keyword);
        c.exactSearch = k.exact;
        c.sortByTimeDesc = !k.oldestFirst;
        const BillSearchQuery query = search_rules::toBillSearchQuery(c, QStringLiteral("me"));
        const bool indexed = onDb<bool>([query](SqlConnection &sql) {
            SearchContext context;
            context.loginUserId = QStringLiteral("me");
            context.tagEnabled = true;
            return bill_search_matches::_indexedCandidates(sql, query, {}, context, 0).has_value();
        });
        EXPECT_EQ(indexed, k.indexed);
        const auto whole = wholeList(c);
        if (k.books == QList<qint64> { 3 }) {
            EXPECT_EQ(idsOf(whole->bills()), k.found);
        }
        if (k.books.size() > 1 || k.books.first() >= 5) {
            EXPECT_FALSE(whole->bills().isEmpty());
        }
        if (k.books == QList<qint64> { 7 }) {
            EXPECT_EQ(idsOf(whole->bills()), (QList<qint64> { 9405, 9403, 9402, 9401 }));
        }

        expectPagesOfTheWholeSearch(c, k.books.first() >= 6 ? 200 : 2);
    }
}

// A tag keyword is decided by the table as the row reader takes the tags:
// the text ids of the list under "tags" of an extra that is a JSON object.
TEST_F(SearchPagesTest, TagKeywordsFindWhatTheWholeSearchFinds)
{
    const qint64 start = localSeconds(2024, 6, 1);
    onDb<void>([start](SqlConnection &c) {
        const QString tag = QStringLiteral(
            "INSERT INTO bill_tags8 (id, name, userid, bookid, groupid) VALUES (?, ?, 'me', 7, ?)");
        c.execute(tag, { QStringLiteral("tr1"), QStringLiteral("Trip Paris"), QStringLiteral("g1") });
        c.execute(tag, { QStringLiteral("tr2"), QStringLiteral("trip Rome"), QStringLiteral("g2") });
        c.execute(tag, { QStringLiteral("ot"), QStringLiteral("Other"), QStringLiteral("g2") });
        c.execute(tag, { QStringLiteral("tr10"), QStringLiteral("Work"), QVariant() });
        const QString sql = QStringLiteral(
            "INSERT INTO user_bill (id, userid, type, money, status, time, createtime, updatetime, bookid, "
            "remark, extra) VALUES (?, 'me', ?, ?, ?, ?, ?, ?, 7, ?, ?)");
        struct Row {
            qint64 id;
            const char *extra;
            int type = Bill::Spend;
            int status = 1;
            const char *remark = "note";
        };
        const std::vector<Row> rows {
            { 9401, R"({"tags":["tr1"]})" }, { 9402, R"({"tags":["ot","tr2"]})" },
            { 9403, R"({"tags":["ot"]})" }, { 9404, nullptr }, { 9405, R"({"tags":null})" },
            { 9406, R"({"tags":"tr1"})" }, { 9417, R"({"tags":{"first":"tr1"}})" },
            { 9407, R"({"x":{"tags":["tr1"]}})" }, { 9408, R"({"tags":[1,"tr2"]})" },
            { 9409, "not json tr1" },
            { 9410,
                R"({"tags":["tr1"],"curr":{"ss":"USD","sv":3,"bs":"CNY","bv":21.6,"ts":"CNY","tv":21.6}})" },
            { 9411, nullptr, Bill::Spend, 1, "Trip home" }, { 9412, R"({"tags":["tr10"]})" },
            { 9413, R"({"tags":["TR1"]})" },
            { 9414, R"({"tags":["tr1"]})", Bill::Spend, Bill::StatusDeleted },
            { 9415, R"({"tags":["tr2"]})", Bill::Income },
            { 9416, R"("{\"tags\":[\"tr1\"]}")" }, // a JSON text, not an object
        };
        for (const Row &r : rows)
            c.execute(sql,
                { r.id, r.type, double(r.id % 100) + 0.25, r.status, start + r.id, start, start,
                    QString::fromUtf8(r.remark),
                    r.extra ? QVariant(QString::fromUtf8(r.extra)) : QVariant() });
        // A category the keyword names.
        c.execute(QStringLiteral("INSERT INTO category (id, name, type, bookid, parentid, level, userid) "
                                 "VALUES (77, 'Trips', 0, 7, -1, 1, 'me')"));
        c.execute(QStringLiteral("UPDATE user_bill SET cateid=77 WHERE id=9404"));
    });
    struct Case {
        const char *what;
        bool tags;
        bool oldestFirst;
        QList<qint64> found;
    };
    const auto search = [](const std::vector<Case> &cases, const QList<qint64> &books) {
        for (const Case &k : cases) {
            SCOPED_TRACE(k.what);
            SessionContext::instance().setTagEnabled(k.tags);
            SearchCriteria c;
            for (qint64 book : books)
                c.books << bookWithId(book);
            c.keyword = QStringLiteral("trip");
            c.sortByTimeDesc = !k.oldestFirst;
            EXPECT_EQ(idsOf(wholeList(c)->bills()), k.found);
            expectPagesOfTheWholeSearch(c, 2, true);
        }
    };
    search(
        {
            { "tags of two groups, a category and a remark", true, false,
                { 9415, 9411, 9410, 9408, 9404, 9402, 9401 } },
            { "oldest first", true, true, { 9401, 9402, 9404, 9408, 9410, 9411, 9415 } },
            { "tags switched off: the category and the remark", false, false, { 9411, 9404 } },
        },
        { 7 });

    // The table of the bills' tags follows every write: the same rows as
    // when it is filled anew from the bills.
    const auto tagRows = [](SqlConnection &c, const QString &sql) {
        QStringList out;
        for (const Json &r : c.rawQuery(sql))
            out << QString::fromStdString(r.dump());
        return out;
    };
    const auto inStep = [&] {
        onDb<void>([&](SqlConnection &c) {
            EXPECT_EQ(tagRows(c,
                          QStringLiteral("SELECT billid, bookid, tagid FROM user_bill_tag ORDER BY 1, 2, 3")),
                tagRows(c,
                    QStringLiteral(
                        "SELECT user_bill.id AS billid, bookid, j.value AS tagid FROM user_bill, "
                        "json_each(CASE WHEN "
                        "json_valid(extra) THEN extra END, '$.tags') AS j WHERE typeof(j.key)='integer' "
                        "AND j.type='text' ORDER BY 1, 2, 3")));
        });
    };
    inStep();
    onDb<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_bill SET extra='{\"tags\":[\"tr1\"]}' WHERE id=9403")); // gains
        c.execute(QStringLiteral("UPDATE user_bill SET extra='{\"tags\":[\"ot\"]}' WHERE id=9401")); // loses
        c.execute(QStringLiteral("UPDATE user_bill SET bookid=8 WHERE id=9402")); // moves
        c.execute(QStringLiteral("UPDATE user_bill SET status=0 WHERE id=9408"));
        c.execute(QStringLiteral("DELETE FROM user_bill WHERE id=9415"));
        c.execute(QStringLiteral("UPDATE user_bill SET id=9419 WHERE id=9412")); // tr10 under a new id
    });
    inStep();
    // A sync's bulk write: a new tagged bill, and a copy of a tagged one
    // without its tags replacing it.
    Bill pulled = bill(9420, Bill::Spend, 4.5, start + 9420, 7);
    pulled.updatetime = start + 1;
    extraOf(pulled).tagIDs = QStringList { QStringLiteral("tr2") };
    Bill untagged = bill(9410, Bill::Spend, 10.25, start + 9410, 7);
    untagged.updatetime = start + 1;
    untagged.remark = QStringLiteral("note");
    BillPullPage page;
    page.changes = QList<Bill> { pulled, untagged };
    awaitTask(BillDao().savePullResult(page));
    inStep();
    search(
        {
            { "after the writes, over both books", true, false, { 9420, 9411, 9404, 9403, 9402 } },
            { "oldest first", true, true, { 9402, 9403, 9404, 9411, 9420 } },
        },
        { 7, 8 });
}

// A remark keyword is found through the remark index, by any piece of one
// character or more, with exactly the rows and figures the whole search
// finds by reading every remark: Chinese and Latin, letters with case
// partners outside ASCII, the LIKE wildcards and the index's own quotes
// taken as they are typed, deleted bills, remarks that are no texts, and
// rows written every way the program and other versions write them.
TEST_F(SearchPagesTest, RemarkKeywordsFoundThroughTheIndexMatchTheWholeSearch)
{
    const qint64 start = localSeconds(2024, 7, 1);
    std::vector<Bill> saved;
    const char *const remarks[] = { "咖啡", "周末咖啡店", "咖啡店的蛋糕", "咖", "啡", "生日蛋糕", "Tea time",
        "TEA", "tea", "ate", "a", "A_b", "a%b", "100% cotton", "5_5", "_", "%", "ſtraße", "Straße", "STRASSE",
        "\u212Aelvin", "kelvin", "Σίσυφος", "ΣΊΣΥΦΟΣ", "say \"hi\"", "(NEAR) AND *", "", "  " };
    qint64 id = 9500;
    for (const char *remark : remarks) {
        for (qint64 book : { 21, 22, 23 }) {
            ++id;
            Bill b = bill(
                id, id % 3 ? Bill::Spend : Bill::Income, double(id % 50) + 0.5, start + id * 600, book);
            b.remark = QString::fromUtf8(remark);
            if (id % 7 == 0)
                b.status = Bill::StatusDeleted;
            saved.push_back(b);
        }
    }
    awaitTask(BillDao().saveAll(std::move(saved)));
    onDb<void>([start](SqlConnection &c) {
        const QString sql = QStringLiteral(
            "INSERT INTO user_bill (id, userid, type, money, status, time, createtime, updatetime, bookid, "
            "remark) VALUES (?, 'me', 0, 3.5, ?, ?, ?, ?, 22, ?)");
        c.execute(sql, { 9700, 1, start + 100, start, start, QByteArray("咖啡") }); // bytes
        c.execute(sql, { 9701, 0, start + 200, start, start, QStringLiteral("咖啡") }); // deleted
        c.execute(sql, { 9702, 1, start + 300, start, start, QVariant() });
        // Written over as the program writes a pulled bill, and edited in place.
        c.execute(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, type, money, status, time, "
                                 "bookid, remark) VALUES (9501, 'me', 0, 9, 1, ?, 21, '杯子')"),
            { start + 400 });
        c.execute(QStringLiteral("UPDATE user_bill SET remark='新咖啡' WHERE id=9510"));
        c.execute(QStringLiteral("UPDATE user_bill SET remark=NULL WHERE id=9511"));
        c.execute(QStringLiteral("UPDATE OR REPLACE user_bill SET id=9512 WHERE id=9513"));
        c.execute(QStringLiteral("DELETE FROM user_bill WHERE id=9514"));
        // A category and a tag whose names the keyword meets as well.
        c.execute(QStringLiteral("INSERT INTO category (id, name, type, bookid, parentid, level, userid) "
                                 "VALUES (2101, 'Tea shop', 0, 21, -1, 1, 'me')"));
        c.execute(QStringLiteral("UPDATE user_bill SET cateid=2101 WHERE id IN (9520, 9530)"));
        c.execute(QStringLiteral("INSERT INTO bill_tags8 (id, name, userid, bookid) VALUES ('tk', '咖啡豆', "
                                 "'me', 22)"));
        c.execute(
            QStringLiteral("UPDATE user_bill SET extra='{\"tags\":[\"tk\"]}' WHERE id IN (9540, 9541)"));
    });
    struct Case {
        const char *keyword;
        bool onTable; // the table's condition decides (else each candidate is matched in memory)
    };
    const std::vector<Case> cases {
        { "咖", true },
        { "咖啡", true },
        { "咖啡店", true },
        { "啡店的蛋", true },
        { "蛋糕", true },
        { "t", true },
        { "te", true },
        { "TEA", true },
        { "tea time", true },
        { "a t", true },
        { " ", true },
        { "%", true },
        { "_", true },
        { "a%b", true },
        { "a_b", true },
        { "0%", true },
        { "\"", true },
        { "(near) and *", true },
        { "*", true },
        // Letters whose case partners lie outside ASCII.
        { "k", false },
        { "KELVIN", false },
        { "say \"hi", false },
        { "s", false },
        { "strasse", false },
        { "STRA", false },
        { "σίσυφος", false },
        { "ς", false },
        { "ß", false },
    };
    for (const qint64 most : { kMostInMemory, qint64(0) })
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.keyword) + (most ? ", few candidates" : ", the table's way"));
            bill_search_matches::_setMostCandidatesMatchedInMemory(most);
            for (const QList<qint64> &books : { QList<qint64> { 21, 22, 23 }, QList<qint64> { 22 } }) {
                SearchCriteria c;
                for (qint64 book : books)
                    c.books << bookWithId(book);
                c.keyword = QString::fromUtf8(k.keyword);
                const BillSearchQuery query = search_rules::toBillSearchQuery(c, QStringLiteral("me"));
                // The index serves it: it gives the candidates matched in
                // memory, of a keyword the table does not decide or of few
                // matches; the others' go to the totals.
                const bool indexed = onDb<bool>([query, onTable = k.onTable, most](SqlConnection &sql) {
                    SearchContext context;
                    context.loginUserId = QStringLiteral("me");
                    context.tagEnabled = true;
                    const BillMatchedSlice page = bill_search_matches::_firstPage(sql, query, {}, context, 2);
                    if (!onTable || most > 0)
                        return !page.next.table
                            && bill_search_matches::_remarkIndexCandidates(sql, query, context, 0)
                                   .has_value();
                    return page.next.table && page.next.table->sumsLater;
                });
                EXPECT_TRUE(indexed);
                expectPagesOfTheWholeSearch(c, 2);
            }
            SearchCriteria all;
            all.books = { bookWithId(21), bookWithId(22), bookWithId(23) };
            all.keyword = QString::fromUtf8(k.keyword);
            EXPECT_FALSE(wholeList(all)->bills().isEmpty());
        }
}
