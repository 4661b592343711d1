/*
 * Drives a real SearchPage against a generated book in the database and compares what it shows
 * with figures worked out by plain loops over the same bills. The fixture makes animations and the
 * field's scheduler immediate, and its helpers fill the book, open the page, type a keyword and
 * read the result to its end. Searches run asynchronously, so a test pumps events until the page
 * reports that it is done. Two coroutines hold back the totals or month reads behind a timer,
 * which lets tests look at the page halfway through a search. The later tests cover selection, the
 * filter panels, scrolling and themes.
 */
#include "bean/billlist/bill_groups.h"
#include "book/book_manager.h"
#include "common/money/decimal.h"
#include "common/records/record_services.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/eventbus/event_bus.h"
#include "core/search/more_filter_values.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "database/bill_search_matches.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/batch/bill_batch_operation_panel.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/search/bill_list_stat_summary_widget.h"
#include "ui/search/date_filter_panel.h"
#include "ui/search/filter_dim_layer.h"
#include "ui/search/filter_option_button.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_page.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace {

// A generated book: remarks from a small word list, two-level categories,
// amounts with cents, and tags on some bills.
struct GeneratedBook {
    // Only the bills that are not deleted: the deleted ones go into the database but not here, so
    // this list is the expected result of an empty keyword.
    QList<Bill> bills;
    QHash<qint64, QString> categoryNames;
    // Holds subcategories only, so an id that is absent here is a root category.
    QHash<qint64, qint64> parentOf;
    QHash<QString, QString> tagNames;
};

// Upper and lower case are mixed on purpose to let a keyword in another case be tried.
const char *const kRemarkWords[]
    = { "lunch", "Dinner", "taxi", "coffee", "groceries", "rent", "gift", "Books", "movie", "gym" };
const char *const kCategoryNames[] = { "餐饮", "交通", "购物", "居住", "娱乐" };
// Two names for each root, in the order of kCategoryNames: root r owns the entries 2r and 2r + 1.
const char *const kSubNames[]
    = { "早餐", "午餐", "地铁", "打车", "服饰", "日用", "房租", "水电", "电影", "游戏" };

// Gives each test a visible host widget that owns the pages, and sets the global switches the page
// depends on. Those outlive a test, so TearDown sets the scheduler and the animation switch again.
class SearchPageTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        // Bill titles read the record texts; the keys stand for them here.
        if (!RecordServices::instance().text)
            RecordServices::instance().text = [](const QString &key) { return key; };
        DVMoneyFormatter::initFromNative(); // the start-up step that fixes "." and ","
        Animations::setInstant(true);
        ThemeState::instance().setThemeId(kThemeIdLight);
        SessionContext::instance().setTagEnabled(true);
        // The scheduled work runs inside the call, so an edit of the field starts its search
        // without a delay to wait out.
        SearchWidgetInList::setScheduler([](QObject *, int, std::function<void()> run) { run(); });
        // The host is really shown, because isVisible() on a child is true only when its ancestors
        // are visible too.
        host = std::make_unique<QWidget>();
        host->resize(420, 760);
        host->show();
    }
    void TearDown() override
    {
        // Destroying the host deletes the pages parented to it. The events this leaves behind are
        // pumped before the base fixture takes down what they may still use.
        host.reset();
        pumpEvents(5);
        SearchWidgetInList::setScheduler({});
        Animations::setInstant(true); // as the test binary starts: later tests land at once too
        PresenterFixture::TearDown();
    }

    // Builds the book by index arithmetic, so each field repeats with its own period and the tests
    // can work out which bill has what. Category ids run on from 101: the first root is 101 with
    // subcategories 102 and 103, the next root is 104.
    GeneratedBook generate(int count)
    {
        GeneratedBook g;
        qint64 catId = 100;
        for (int r = 0; r < 5; ++r) {
            const qint64 root = ++catId;
            g.categoryNames[root] = QString::fromUtf8(kCategoryNames[r]);
            putCategory(root, kCategoryNames[r], -1, 1);
            for (int s = 0; s < 2; ++s) {
                const qint64 sub = ++catId;
                g.categoryNames[sub] = QString::fromUtf8(kSubNames[r * 2 + s]);
                g.parentOf[sub] = root;
                putCategory(sub, kSubNames[r * 2 + s], root, 2);
            }
        }
        for (int t = 0; t < 6; ++t) {
            const QString id = QStringLiteral("tag%1").arg(t);
            g.tagNames[id] = QStringLiteral("标签%1").arg(t);
            putRow(QStringLiteral("bill_tags8"),
                Json { { "id", toStd(id) }, { "name", toStd(g.tagNames[id]) }, { "userid", toStd(uid) },
                    { "status", 1 } });
        }
        // QHash gives its keys in no fixed order, so which category a bill gets can differ from
        // run to run. Expected results must therefore come from the returned book, not from
        // assumed ids.
        const QList<qint64> cats = g.categoryNames.keys();
        std::vector<Bill> rows;
        for (int i = 0; i < count; ++i) {
            Bill b;
            b.id = 1000 + i;
            b.userid = uid;
            b.bookId = -1;
            b.type = i % 7 == 0 ? Bill::Income : Bill::Spend;
            // Seconds from the start of 2024 in UTC, one bill every 45 minutes: 32 a day, so 1000
            // bills cover a little over 31 days and reach into a second month. No two bills share
            // a time, which makes the newest-first order unambiguous.
            b.time = 1704067200 + qint64(i) * 2700;
            b.createtime = b.time;
            b.updatetime = b.time;
            // Every 97th bill is saved as deleted, beginning with the first. Of 1000 bills these
            // are 11, which leaves 989 to be found.
            b.status = i % 97 == 0 ? Bill::StatusDeleted : Bill::StatusSynced;
            // Bill 13 gets 13 + 1 * 0.25 = 13.25, the amount searched for later. As 300 is a
            // multiple of 4, bills 313, 613 and so on get the same amount.
            b.money = Decimal::add(double(i % 300), double(i % 4) * 0.25);
            b.cateid = cats[i % cats.size()];
            b.remark
                = QString::fromUtf8(kRemarkWords[i % 10]) + QStringLiteral(" #") + QString::number(i % 13);
            // Tags go to every fifth bill; bill 15, for one, carries tag3 because 15 % 6 is 3. The
            // others keep no extra at all, which the scan has to allow for.
            if (i % 5 == 0) {
                BillExtra e;
                e.tagIDs = QStringList { QStringLiteral("tag%1").arg(i % 6) };
                b.extra = e;
            }
            rows.push_back(b);
            if (b.status != Bill::StatusDeleted)
                g.bills << b;
        }
        // The rows are moved away here; from now on only the returned book knows the bills.
        awaitTask(BillDao().saveAll(std::move(rows)), 60000);
        return g;
    }

    void putCategory(qint64 id, const char *name, qint64 parent, int level)
    {
        putRow(QStringLiteral("category"),
            Json { { "id", id }, { "name", name }, { "type", 0 }, { "sort", int(id) }, { "icon", "" },
                { "userid", toStd(uid) }, { "parentid", parent }, { "editable", 1 }, { "level", level },
                { "bookid", -1 } });
    }

    // The plain scan: what the search must find for a keyword with the
    // starting criteria (fuzzy, subcategories included, tags on).
    static QSet<qint64> plainScan(const GeneratedBook &g, const QString &keyword)
    {
        QSet<qint64> cats;
        for (auto it = g.categoryNames.cbegin(); it != g.categoryNames.cend(); ++it)
            if (it.value().contains(keyword, Qt::CaseInsensitive)) {
                cats.insert(it.key());
                // A matching root brings in its subcategories, so the first root's name also finds
                // bills filed under 102 and 103. A matching subcategory brings in nothing but
                // itself.
                if (!g.parentOf.contains(it.key()))
                    for (auto sub = g.parentOf.cbegin(); sub != g.parentOf.cend(); ++sub)
                        if (sub.value() == it.key())
                            cats.insert(sub.key());
            }
        QSet<QString> tags;
        for (auto it = g.tagNames.cbegin(); it != g.tagNames.cend(); ++it)
            if (it.value().contains(keyword, Qt::CaseInsensitive))
                tags.insert(it.key());
        // A keyword counts as an amount only if all of it parses as a number above zero. Both
        // sides are compared as text with two decimals, so tiny differences between doubles do not
        // matter.
        bool isNumber = false;
        const double amount = keyword.toDouble(&isNumber);
        QSet<qint64> out;
        for (const Bill &b : g.bills) {
            // A bill is a hit when any one of category, amount, tag or remark matches. Category,
            // extra, tag list and remark are all optional, so each is tested before it is read.
            bool hit = b.cateid && cats.contains(*b.cateid);
            hit = hit || (isNumber && amount > 0 && toFixedText(b.money, 2) == toFixedText(amount, 2));
            if (!hit && b.extra && b.extra->tagIDs)
                for (const QString &t : *b.extra->tagIDs)
                    hit = hit || tags.contains(t);
            hit = hit || (b.remark && b.remark->contains(keyword, Qt::CaseInsensitive));
            if (hit)
                out.insert(b.id);
        }
        return out;
    }

    // Returns a page whose first search has finished. The host owns it, so tests must not delete
    // it. The wait is an EXPECT because ASSERT cannot be used in a function that returns a value.
    SearchPage *openPage()
    {
        auto *page = new SearchPage(host.get());
        page->setGeometry(host->rect());
        page->show();
        EXPECT_TRUE(pumpUntil([page] { return !page->isLoading(); }, 60000));
        return page;
    }

    // Returns when the new search is complete, totals included. An ASSERT that fails in here
    // leaves only this helper, and the calling test goes on.
    static void typeKeyword(SearchPage *page, const QString &text)
    {
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("search_input"));
        ASSERT_NE(field, nullptr);
        if (text.isEmpty()) {
            page->findChild<SearchWidgetInList *>()->clear(); // the clear button
        } else {
            // As typing ends: the field's text and its edit report (keyClicks knows no CJK keys).
            field->setText(text);
            // setText() alone does not emit textEdited, so without this line no edit would be
            // reported.
            emit field->textEdited(text);
        }
        ASSERT_TRUE(pumpUntil([page] { return !page->isLoading(); }, 60000));
    }

    // Every row of the result: the pages after the first read one by one.
    static QList<Bill> everyRow(SearchPage *page)
    {
        // hasMore() ends the loop in the normal case; the guard bounds it should the page keep
        // promising more rows.
        for (int guard = 0; page->hasMore() && guard < 10000; ++guard) {
            const qsizetype shown = page->shownBills().size();
            page->loadMore();
            // Waits for the list to grow rather than for loading to end, so each round asks for a
            // page only after the one before has arrived.
            EXPECT_TRUE(pumpUntil([page, shown] { return page->shownBills().size() > shown; }, 60000));
        }
        return page->shownBills();
    }

    // Being a set, this ignores the order and would hide a row shown twice; it answers only which
    // bills were found.
    static QSet<qint64> shownIds(SearchPage *page)
    {
        QSet<qint64> ids;
        for (const Bill &b : everyRow(page))
            ids.insert(b.id);
        return ids;
    }

    std::unique_ptr<QWidget> host;
};

} // namespace

// The page's result is checked in two ways for each keyword: the summary's count, and the ids of
// the rows read to the end. Both are compared with plainScan over the same book.
TEST_F(SearchPageTest, TenThousandBillsSearchedByRemarkCategoryAmountAndTagMatchAPlainScan)
{
    const GeneratedBook g = generate(10000);
    SearchPage *page = openPage();
    // Hits, not paging, are under test here: a few large pages.
    page->presenter()->setPageRows(4000);
    EXPECT_EQ(page->totals().count, g.bills.size())
        << "an empty keyword finds every bill that is not deleted";
    const QList<Bill> first = everyRow(page);
    EXPECT_EQ(first.size(), g.bills.size());
    EXPECT_TRUE(std::is_sorted(first.cbegin(), first.cend(), [](const Bill &a, const Bill &b) {
        return a.time > b.time;
    })) << "newest first";

    struct Case {
        const char *what;
        QString keyword;
    };
    const std::vector<Case> cases {
        { "remark word, other case", QStringLiteral("DINNER") },
        { "root category with its subcategories", QStringLiteral("餐饮") },
        { "subcategory", QStringLiteral("打车") },
        { "amount", QStringLiteral("13.25") },
        { "tag", QStringLiteral("标签3") },
    };
    for (const Case &c : cases) {
        typeKeyword(page, c.keyword);
        const QSet<qint64> expected = plainScan(g, c.keyword);
        // Keeps a case from passing with nothing found on either side.
        EXPECT_FALSE(expected.isEmpty()) << c.what;
        EXPECT_EQ(page->totals().count, expected.size()) << c.what << ": the summary counts every hit";
        EXPECT_EQ(shownIds(page), expected) << c.what;
    }
    typeKeyword(page, QString());
    EXPECT_EQ(everyRow(page).size(), g.bills.size()) << "clearing the field shows everything again";
}

TEST_F(SearchPageTest, ResultsComeAPageAtATimeUnderTheWholeResultsFigures)
{
    const GeneratedBook g = generate(1000);
    SearchPage *page = openPage();
    const int pageRows = page->presenter()->pageRows();
    ASSERT_LT(pageRows, g.bills.size());
    EXPECT_EQ(page->shownBills().size(), pageRows) << "the first page at once";

    // The summary and the month headers tell of the whole result, read or not.
    const auto expectWholeFigures = [&](const QList<Bill> &bills, const char *when) {
        double spend = 0;
        QHash<QDate, double> monthSpend;
        // Income is left out of the sums, and adding through Decimal keeps the quarters exact.
        for (const Bill &b : bills)
            if (b.type == Bill::Spend && b.money > 0) {
                spend = Decimal::add(spend, b.money);
                monthSpend[billMonthKey(b.time)] = Decimal::add(monthSpend[billMonthKey(b.time)], b.money);
            }
        auto *count = page->findChild<QLabel *>(QStringLiteral("search_summary_count"));
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->text().contains(QString::number(bills.size()))) << when;
        // The first cell is the spending total, so that is the one compared with the plain sum.
        const auto cells = page->findChild<BillListStatSummaryWidget *>()->shownCells();
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells.first().valueText, formatMoney(spend)) << when;
        int headers = 0;
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            const BillListRow &row = page->model()->rowAt(r);
            if (!row.isGroup())
                continue;
            ++headers;
            // The cast relies on the result being grouped by month, which makes each group row a
            // BillGroupMonth.
            auto *month = static_cast<BillGroupMonth *>(row.group);
            EXPECT_EQ(toFixedText(month->getTotalSpend(), 2),
                toFixedText(monthSpend.value(billMonthKey(month->time)), 2))
                << when << ", month of row " << r;
            EXPECT_TRUE(page->model()->rowData(r).groupTotal.contains(
                formatMoney(month->getTotalSpend(), -1, QString())))
                << when << ", the header's text";
        }
        // Without this the loop above would also pass on a model with no headers.
        EXPECT_GT(headers, 0);
    };
    expectWholeFigures(g.bills, "first page");

    // Scrolling near the end appends the next page; the figures stay.
    const QList<Bill> firstPage = page->shownBills();
    // Setting the bar to its end does what a user's scroll would do; the test never calls
    // loadMore() itself.
    QScrollBar *bar = page->resultList()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(pumpUntil([&] { return page->shownBills().size() == 2 * pageRows; }));
    EXPECT_EQ(page->shownBills().mid(0, pageRows), firstPage) << "the second page comes after the first";
    EXPECT_GT(bar->value(), 0) << "the list stays where it was scrolled";
    expectWholeFigures(g.bills, "second page");

    // A bill deleted from the second page goes, the rows shown stay shown.
    Bill victim = page->shownBills().at(pageRows + 3);
    victim.status = Bill::StatusDeleted;
    // The database is changed before the event is sent, because the page answers the event by
    // reading again and must find the bill already deleted.
    ASSERT_TRUE(awaitTask(BillDao().insertOrReplace(victim)));
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(victim));
    // Events are delivered after their debounce.
    ASSERT_TRUE(pumpUntil([&] { return !page->isLoading() && !page->shownBills().contains(victim); }));
    EXPECT_FALSE(page->shownBills().contains(victim));
    // Allows for the one missing row, but not for a list that falls back to its first page.
    EXPECT_GE(page->shownBills().size(), 2 * pageRows - 1);
    QList<Bill> left = g.bills;
    left.removeAll(victim);
    expectWholeFigures(left, "after the delete");
}

namespace {

// The table's totals read, held until the test lets its gate through.
QCoro::Task<BillSearchSlice> heldTotals(std::shared_ptr<QTimer> gate, BillSearchRowsQuery of)
{
    // Resumes at the timer's next timeout, which the test brings about by restarting it with 0.
    co_await *gate;
    auto read = bill_search_matches::totals(std::move(of));
    co_return co_await std::move(read);
}

// The read of the first page's months, held the same way.
QCoro::Task<BillSearchSlice> heldMonths(
    std::shared_ptr<QTimer> gate, BillSearchRowsQuery of, QList<QDate> months)
{
    co_await *gate;
    auto read = bill_search_matches::months(std::move(of), std::move(months));
    co_return co_await std::move(read);
}

} // namespace

// Stops the page between its rows and its month sums. The headers must stay without figures in
// that state, then show the plain sums, and a later page must not cause a second read.
TEST_F(SearchPageTest, AMonthHeaderShowsNoFiguresUntilItsWholeMonthIsRead)
{
    // 31 days of bills: the first page holds the last hours of the result,
    // a new month's and the month before's, which goes on past the page.
    const GeneratedBook g = generate(1000);
    QHash<QDate, double> monthSpend;
    for (const Bill &b : g.bills)
        if (b.type == Bill::Spend && b.money > 0)
            monthSpend[billMonthKey(b.time)] = Decimal::add(monthSpend[billMonthKey(b.time)], b.money);
    // The rest of the test speaks of a newer and an older month, so the book has to span exactly
    // two.
    ASSERT_EQ(monthSpend.size(), 2);
    auto gate = std::make_shared<QTimer>();
    gate->setSingleShot(true);
    // An hour is far beyond the waits in this test, so the gate stays shut until it is started
    // again.
    gate->start(3600 * 1000);
    int monthReads = 0;
    // Built by hand instead of with openPage(): the query has to be replaced before the first
    // search, and openPage() would wait for a loading state that the gate keeps up.
    auto *page = new SearchPage(host.get());
    page->setGeometry(host->rect());
    page->presenter()->setMonthsQuery([&](BillSearchRowsQuery of, QList<QDate> months) {
        ++monthReads;
        return heldMonths(gate, std::move(of), std::move(months));
    });
    page->show();
    // Waits for the rows only, since isLoading() stays true while the months are held.
    ASSERT_TRUE(pumpUntil([&] { return !page->rowsLoading() && monthReads == 1; }, 60000));
    ASSERT_EQ(page->shownBills().size(), page->presenter()->pageRows());
    // Looked up on each call, because appended rows can change where the headers stand.
    const auto headers = [&] {
        QList<int> rows;
        for (int r = 0; r < page->model()->rowCount(); ++r)
            if (page->model()->rowAt(r).isGroup())
                rows << r;
        return rows;
    };
    ASSERT_EQ(headers().size(), 2);
    EXPECT_TRUE(page->monthsPending());
    EXPECT_TRUE(page->isLoading());
    for (int r : headers()) {
        // Not the sums of the rows read so far: nothing until the month's own.
        const BillRowData d = page->model()->rowData(r);
        EXPECT_TRUE(d.groupTotal.isEmpty()) << d.groupTotal.toStdString();
        // The label read out to screen reader users must not carry a sum either.
        EXPECT_EQ(d.a11yLabel, d.groupTitle);
        EXPECT_TRUE(page->model()->index(r).data(BillListModel::GroupTotalRole).toString().isEmpty());
    }
    // Saves a picture of the host when the environment variable names a directory, and otherwise
    // does nothing. The events pumped first let pending repaints happen.
    const auto shot = [&](const char *name) {
        if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty()) {
            pumpEvents(20);
            host->grab().save(dir + QLatin1Char('/') + QString::fromUtf8(name));
        }
    };
    shot("search_months_loading.png");

    // Restarting the timer with 0 makes it fire on the next turn of the event loop, which lets the
    // held read go on.
    gate->start(0);
    ASSERT_TRUE(pumpUntil([&] { return !page->isLoading(); }, 60000));
    shot("search_months_shown.png");
    for (int r : headers()) {
        auto *month = static_cast<BillGroupMonth *>(page->model()->rowAt(r).group);
        const double whole = monthSpend.value(billMonthKey(month->time));
        EXPECT_EQ(toFixedText(month->getTotalSpend(), 2), toFixedText(whole, 2));
        EXPECT_TRUE(page->model()->rowData(r).groupTotal.contains(formatMoney(whole, -1, QString())))
            << page->model()->rowData(r).groupTotal.toStdString();
    }
    // The next page goes on in the month read already: it keeps its figures.
    page->loadMore();
    ASSERT_TRUE(pumpUntil([&] { return page->shownBills().size() == 2 * page->presenter()->pageRows(); }));
    const QList<int> after = headers();
    ASSERT_EQ(after.size(), 2);
    // The newest rows come first, so the last header belongs to the older month, the one the
    // second page continues.
    auto *older = static_cast<BillGroupMonth *>(page->model()->rowAt(after.last()).group);
    EXPECT_EQ(
        toFixedText(older->getTotalSpend(), 2), toFixedText(monthSpend.value(billMonthKey(older->time)), 2));
    // Still one: the figures of the older month were kept, not read again with the new rows.
    EXPECT_EQ(monthReads, 1);
}

// Holds the totals of two searches and lets them through oldest first, to show that a late answer
// to an old search does not reach the summary.
TEST_F(SearchPageTest, RowsShowBeforeTheTotalsAndOnlyTheLatestSearchsTotalsAreShown)
{
    // A keyword's totals after its rows, as for a keyword of many matches
    // in a large file (a few are matched in memory, totals and all).
    bill_search_matches::_setMostCandidatesMatchedInMemory(0);
    // The limit is global; the guard sets it to 2000 even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] { bill_search_matches::_setMostCandidatesMatchedInMemory(2000); });
    const GeneratedBook g = generate(450);
    // One gate for each totals read, in the order of the searches: index 0 is the empty keyword,
    // index 1 the category.
    std::vector<std::shared_ptr<QTimer>> gates;
    auto *page = new SearchPage(host.get());
    page->setGeometry(host->rect());
    page->presenter()->setTotalsQuery([&gates](BillSearchRowsQuery of) {
        auto gate = std::make_shared<QTimer>();
        gate->setSingleShot(true);
        gate->start(3600 * 1000);
        gates.push_back(gate);
        return heldTotals(gate, std::move(of));
    });
    page->show();
    ASSERT_TRUE(pumpUntil([&] { return !page->rowsLoading() && gates.size() == 1; }, 60000));
    EXPECT_EQ(page->shownBills().size(), page->presenter()->pageRows()) << "the rows before the totals";
    auto *summary = page->findChild<BillListStatSummaryWidget *>();
    ASSERT_NE(summary, nullptr);
    // The state expected for as long as the current search has no totals. It is checked twice,
    // before and after the outdated totals arrive, and must be the same both times.
    const auto expectLoadingMark = [&](const char *when) {
        EXPECT_TRUE(page->totalsPending()) << when;
        EXPECT_TRUE(page->isLoading()) << when;
        EXPECT_TRUE(summary->isLoading()) << when;
        EXPECT_TRUE(summary->isVisible()) << when;
        EXPECT_TRUE(summary->findChild<QWidget *>(QStringLiteral("summary_loading"))->isVisible()) << when;
        EXPECT_TRUE(summary->shownCells().isEmpty()) << when << ": no zeros in the totals' place";
        EXPECT_TRUE(summary->findChild<QLabel *>(QStringLiteral("search_summary_count"))->text().isEmpty())
            << when;
    };
    expectLoadingMark("first search");
    const auto shot = [&](const char *name) {
        if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty()) {
            pumpEvents(20);
            host->grab().save(dir + QLatin1Char('/') + QString::fromUtf8(name));
        }
    };
    shot("search_totals_loading.png");

    // A newer search's rows replace the older ones while both totals wait.
    const QString keyword = QStringLiteral("餐饮"); // a category: the table decides it
    // The edit is made by hand because typeKeyword() waits for loading to end, which cannot happen
    // while the gates are shut.
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("search_input"));
    ASSERT_NE(field, nullptr);
    field->setText(keyword);
    emit field->textEdited(keyword);
    const QSet<qint64> expected = plainScan(g, keyword);
    ASSERT_TRUE(pumpUntil([&] { return !page->rowsLoading() && gates.size() == 2; }, 60000));
    // Each row must belong to the new keyword; rows left over from the first search would include
    // others.
    for (const Bill &b : page->shownBills())
        EXPECT_TRUE(expected.contains(b.id)) << b.id;
    // The older search's totals come last but one: dropped.
    gates.at(0)->start(0);
    // Nothing visible is meant to change, so there is no condition to wait for, only time for the
    // old totals to come in.
    pumpEvents(20);
    expectLoadingMark("the older totals arrived");
    EXPECT_EQ(page->totals().count, 0);
    gates.at(1)->start(0);
    ASSERT_TRUE(pumpUntil([&] { return !page->isLoading(); }, 60000));
    // The count is that of the category search, not the 445 bills of the first one.
    EXPECT_EQ(page->totals().count, expected.size());
    EXPECT_FALSE(summary->isLoading());
    EXPECT_FALSE(summary->findChild<QWidget *>(QStringLiteral("summary_loading"))->isVisible());
    EXPECT_FALSE(summary->shownCells().isEmpty());
    shot("search_totals_shown.png");
}

// Select all must reach past the rows read so far: the page has to fetch the remaining ones, and
// the action's name must tell the full count.
TEST_F(SearchPageTest, SelectAllTakesTheWholeResultAndShowsTheCountItActsOn)
{
    generate(450);
    SearchPage *page = openPage();
    const int whole = page->totals().count;
    // Two pages must not be enough, or the test could pass without the page reading to its end.
    ASSERT_GT(whole, 2 * page->presenter()->pageRows()) << "more than what is read at first";
    ASSERT_LT(page->shownBills().size(), whole);
    billBatchProvider().enterSelectionMode(page->shownBills().first());
    // The panel may appear only after selection mode has begun, so the lookup is repeated until it
    // is found.
    QPointer<BillBatchOperationPanel> panel = page->findChild<BillBatchOperationPanel *>();
    ASSERT_TRUE(pumpUntil([&] { return panel || (panel = page->findChild<BillBatchOperationPanel *>()); }));
    DVTappable *all = panel->action(QStringLiteral("batch_select_all"));
    ASSERT_NE(all, nullptr);
    QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
    ASSERT_TRUE(pumpUntil([&] { return billBatchProvider().state().selectedCount() == whole; }));
    EXPECT_EQ(page->shownBills().size(), whole);
    EXPECT_TRUE(all->accessibleName().contains(QString::number(whole)))
        << all->accessibleName().toStdString();
    // Everything is selected now: the same action ends the selection.
    QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
    EXPECT_TRUE(pumpUntil([&] { return !billBatchProvider().state().isSelectionMode(); }));
}

// Follows one set of choices through closing, confirming, editing again and resetting. Only
// confirm() may change the page's criteria; the panel keeps its own values in the meantime.
TEST_F(SearchPageTest, MoreFilterPanelChangesTheSearchOnlyOnConfirm)
{
    generate(60);
    SearchPage *page = openPage();
    // The size of the unfiltered result, which must come back after an unconfirmed close and after
    // the confirmed reset.
    const qsizetype all = page->shownBills().size();
    page->toggleMoreFilter();
    MoreFilterPanel *panel = page->morePanel();
    ASSERT_TRUE(panel->isOpen());
    panel->findChild<FilterOptionButton *>(QStringLiteral("search_more_filter_type_income"))->click();
    panel->setMinText(QStringLiteral("50"));
    page->closePanels(); // the dim layer: nothing confirmed
    ASSERT_TRUE(pumpUntil([page] { return !page->isLoading(); }));
    EXPECT_EQ(page->shownBills().size(), all);
    EXPECT_FALSE(search_rules::hasMoreFilterApplied(page->criteria()));

    page->toggleMoreFilter();
    EXPECT_TRUE(panel->values().types.contains(Bill::Income))
        << "the panel keeps its choices between openings";
    panel->confirm();
    ASSERT_TRUE(pumpUntil([page] { return !page->isLoading(); }));
    EXPECT_FALSE(panel->isOpen());
    // Of the 60 bills just one meets both conditions: bill 56 is income, as 56 is a multiple of 7,
    // and its amount is 56.00. Bill 49 is income too, but with 49.25 it falls short of 50.
    for (const Bill &b : page->shownBills()) {
        EXPECT_EQ(b.type, Bill::Income);
        EXPECT_GE(b.money, 50);
    }
    // Typing after Confirm does not reach the page's search until confirmed again.
    panel->setMinText(QStringLiteral("1000"));
    // Searches again with the page's criteria, which must still hold the confirmed 50 and not the
    // 1000 now in the field.
    page->loadFromLocal();
    ASSERT_TRUE(pumpUntil([page] { return !page->isLoading(); }));
    ASSERT_TRUE(page->criteria().moneyFilter);
    EXPECT_EQ(page->criteria().moneyFilter->min, 50);

    panel->reset();
    EXPECT_TRUE(search_rules::hasMoreFilterApplied(page->criteria())) << "Reset alone tells the page nothing";
    panel->confirm();
    ASSERT_TRUE(pumpUntil([page] { return !page->isLoading(); }));
    EXPECT_FALSE(search_rules::hasMoreFilterApplied(page->criteria()));
    EXPECT_EQ(page->shownBills().size(), all);
}

TEST_F(SearchPageTest, ExactlyOneTypeButtonIsSelectedAndLoanDebtExpands)
{
    SearchPage *page = openPage();
    MoreFilterPanel *panel = page->morePanel();
    // Returns the names of all selected type buttons, so comparing it with a list of one also
    // proves that the others are off.
    const auto selectedTypes = [panel] {
        QStringList on;
        for (auto *b : panel->findChildren<FilterOptionButton *>())
            if (b->objectName().startsWith(QLatin1String("search_more_filter_type_")) && b->selected())
                on << b->objectName();
        return on;
    };
    EXPECT_EQ(selectedTypes(), QStringList { QStringLiteral("search_more_filter_type_all") });
    panel->findChild<FilterOptionButton *>(QStringLiteral("search_more_filter_type_debt_loan"))->click();
    EXPECT_EQ(selectedTypes(), QStringList { QStringLiteral("search_more_filter_type_debt_loan") });
    panel->confirm();
    // One button stands for seven type codes. The lists are compared element by element, so their
    // order counts too.
    EXPECT_EQ(page->criteria().typesFilter.types, (QList<int> { 679, 6, 7, 11, 10, 9, 4 }));
}

TEST_F(SearchPageTest, InvertedAmountRangeIsDroppedOnConfirm)
{
    SearchPage *page = openPage();
    MoreFilterPanel *panel = page->morePanel();
    panel->setMinText(QStringLiteral("100"));
    panel->setMaxText(QStringLiteral("50"));
    panel->confirm();
    // The filter itself is still there after an inverted range such as 100 to 50; it is its two
    // ends that are both -1. The typed text is cleared as well, so the panel does not show a range
    // that is not in force.
    ASSERT_TRUE(page->criteria().moneyFilter);
    EXPECT_EQ(page->criteria().moneyFilter->min, -1);
    EXPECT_EQ(page->criteria().moneyFilter->max, -1);
    EXPECT_TRUE(
        panel->findChild<QLineEdit *>(QStringLiteral("search_more_filter_money_min"))->text().isEmpty());
}

TEST_F(SearchPageTest, DatePanelEditsThePagesFilterAndConfirmsACustomRangeOnce)
{
    SearchPage *page = openPage();
    DateFilterPanel *panel = page->datePanel();
    page->toggleDateFilter();
    // A preset takes effect on the click, without a Confirm. A custom range needs both dates
    // first.
    panel->findChild<FilterOptionButton *>(QStringLiteral("search_date_this_month"))->click();
    EXPECT_TRUE(page->criteria().dateFilter.isThisMonth());
    EXPECT_FALSE(panel->isOpen()) << "a choice closes the panel";
    page->toggleDateFilter();
    auto *confirm = panel->findChild<DVTappable *>(QStringLiteral("search_date_custom_confirm"));
    panel->pickStart(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    // isVisibleTo() asks about the button relative to the panel, so the answer does not depend on
    // the panel's own state.
    EXPECT_FALSE(confirm->isVisibleTo(panel)) << "only a start date: no Confirm";
    // Picking a start date already takes the mark off the preset, before the range is confirmed.
    EXPECT_FALSE(
        panel->findChild<FilterOptionButton *>(QStringLiteral("search_date_this_month"))->selected());
    panel->pickEnd(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
    EXPECT_TRUE(confirm->isVisibleTo(panel));
    confirm->click();
    EXPECT_FALSE(page->criteria().dateFilter.isMonthFilter());
    // The start was picked at 10:00 but counts from midnight of that day, local time.
    EXPECT_EQ(page->criteria().dateFilter.getStartDayInSec(),
        QDateTime(QDate(2024, 3, 1), QTime(0, 0)).toSecsSinceEpoch());
    // Confirming uses the range up, so nothing is left waiting in the panel.
    EXPECT_FALSE(panel->pendingRange());
}

TEST_F(SearchPageTest, AnEmptyBookChoiceIsRefused)
{
    SearchPage *page = openPage();
    const auto before = page->criteria().books;
    // The refusal is told by the return value, and the page's choice of books must keep its size.
    EXPECT_FALSE(page->confirmBooks({}));
    EXPECT_EQ(page->criteria().books.size(), before.size());
}

// The head, with the search field in it, is the first row of the list rather than a widget above
// it. That calls for three things checked here: row numbers shifted by one, scrolling along with
// the results, and a field that survives each new result.
TEST_F(SearchPageTest, TheFieldAndSummaryScrollWithTheResultsAndOutliveEverySearch)
{
    generate(200);
    SearchPage *page = openPage();
    QListView *list = page->resultList();
    QWidget *head = page->listHead();
    // A QPointer turns null when its object is deleted, which is how a rebuilt field would show up
    // below.
    QPointer<QLineEdit> field = page->findChild<QLineEdit *>(QStringLiteral("search_input"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(list->viewport()->isAncestorOf(field)) << "the field is a row of the list";
    pumpEvents(20);
    // The list's own model, not page->model(): it puts the head row in front, so result row r is
    // row r + 1 here.
    const QAbstractItemModel *rows = list->model();
    ASSERT_EQ(rows->rowCount(), 1 + page->model()->rowCount()) << "the head row, then the results";
    EXPECT_EQ(list->visualRect(rows->index(1, 0)).top(), head->height()) << "results start under the head";
    EXPECT_FALSE(billAtIndex(rows->index(0, 0))) << "the head row is no bill";
    for (int r = 0; r < 5; ++r) {
        const auto shown = billAtIndex(rows->index(r + 1, 0));
        const BillListRow &row = page->model()->rowAt(r);
        // A month header yields no bill; an ordinary row must yield the bill of the same row in
        // the results.
        EXPECT_EQ(shown.has_value(), row.bill && !row.isGroup()) << r;
        if (shown && row.bill) {
            EXPECT_EQ(shown->id, row.bill->id) << "row " << r << " opens its own bill";
        }
    }

    // The bar must be able to reach 150, or the value set below would be cut down and the offset
    // would not match.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 150);
    const int top = head->y();
    list->verticalScrollBar()->setValue(150);
    pumpEvents(5);
    EXPECT_EQ(head->y(), top - 150) << "the head scrolls away with the list";
    list->verticalScrollBar()->setValue(0);

    typeKeyword(page, QStringLiteral("taxi"));
    typeKeyword(page, QString());
    EXPECT_FALSE(field.isNull()) << "new results keep the field, its text and focus";
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("search_input")), field.data());

    // Selecting hides the field: the head lays itself out without it and the
    // rows follow it up; the field's return makes it taller again. Both are
    // looked at in one state of the results, whose summary may still grow.
    auto laidOut = [head] {
        const int w = head->width();
        const int want
            = head->hasHeightForWidth() && w > 0 ? head->heightForWidth(w) : head->sizeHint().height();
        return head->height() == want;
    };
    // Fetches the index anew each time and checks that the first result row starts right under the
    // head.
    auto rowsFollow = [&] { return list->visualRect(list->model()->index(1, 0)).top() == head->height(); };
    billBatchProvider().enterSelectionMode(page->shownBills().first());
    // The three conditions are polled together, because layout and row positions settle over
    // several events after the field is hidden.
    EXPECT_TRUE(pumpUntil([&] { return !field->isVisible() && laidOut() && rowsFollow(); }));
    const int selecting = head->height();
    billBatchProvider().exitSelectionMode();
    EXPECT_TRUE(pumpUntil([&] { return field->isVisible() && laidOut() && rowsFollow(); }));
    EXPECT_GT(head->height(), selecting) << "the field takes its place in the head again";
}

// The one test here with real animations. It checks the first moment of opening, the resting
// state, the first moment of closing and the end, when both widgets are hidden.
TEST_F(SearchPageTest, PanelsSlideAndFadeAndTheDimLayerFadesWithThem)
{
    SearchPage *page = openPage();
    auto *dim = page->findChild<FilterDimLayer *>(QStringLiteral("search_dim_layer"));
    ASSERT_NE(dim, nullptr);
    DateFilterPanel *panel = page->datePanel();
    const QWidget *filterRow = page->findChild<QWidget *>(QStringLiteral("search_filter_row"));
    // QRect::bottom() is the last pixel row inside the rectangle, so one more is the first row
    // below it, where the panel comes to rest.
    const int rest = filterRow->geometry().bottom() + 1;

    // A guard object instead of plain calls, so that the instant switch comes back on however the
    // test ends.
    struct RealAnimations {
        RealAnimations() { Animations::setInstant(false); }
        ~RealAnimations() { Animations::setInstant(true); }
    } real;
    page->toggleDateFilter();
    // These checks follow the toggle with no event loop turn between, so they see the animation at
    // its start.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_LT(panel->opacity(), 1.0) << "fading in, not shown at once";
    EXPECT_LT(panel->y(), rest) << "sliding down from above its place";
    EXPECT_LT(dim->opacity(), 1.0);
    EXPECT_FALSE(dim->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the dim layer takes taps";
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->opacity() == 1.0 && dim->opacity() == 1.0; }, 5000));
    EXPECT_EQ(panel->y(), rest);

    page->closePanels();
    // Taps must get through as soon as closing starts, not only when the fade has ended; otherwise
    // a quick tap on the results would be lost.
    EXPECT_TRUE(dim->testAttribute(Qt::WA_TransparentForMouseEvents)) << "taps pass at once while it fades";
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible() && !dim->isVisible(); }, 5000))
        << "both are gone once faded out";
    EXPECT_EQ(panel->opacity(), 0.0);
}

TEST_F(SearchPageTest, TheTypedKeywordFollowsAThemeSwitch)
{
    SearchPage *page = openPage();
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("search_input"));
    ASSERT_NE(field, nullptr);
    // The field already exists when the theme changes, so its palette has to be updated in place.
    ThemeState::instance().setThemeId(kThemeIdDark);
    pumpEvents(5);
    EXPECT_EQ(field->palette().color(QPalette::Text), currentTheme().text(TextRole::BodyMedium).color)
        << "the field keeps the light theme's dark text on the dark field";
    ThemeState::instance().setThemeId(kThemeIdLight);
}

namespace {
// The open filter panel is one opaque card: its top rows (accounts,
// categories, the amount range) stand on the card colour like its buttons,
// and no part of the page beneath shows through, in either theme.
TEST_F(SearchPageTest, TheOpenFilterPanelIsOneOpaqueCard)
{
    generate(40);
    SearchPage *page = openPage();
    page->toggleMoreFilter();
    MoreFilterPanel *panel = page->morePanel();
    // A panel still fading in would mix its colour with the page beneath and fail the pixel
    // checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && panel->opacity() == 1.0; }, 5000));
    for (const QString &theme : { kThemeIdLight, kThemeIdDark }) {
        SCOPED_TRACE(theme.toStdString());
        ThemeState::instance().setThemeId(theme);
        pumpEvents(5);
        QImage img(host->size(), QImage::Format_ARGB32);
        // The page and panel use no such colour on the card, so a spot left unpainted would stand
        // out as a mismatch.
        img.fill(Qt::magenta);
        // Renders the whole host, page included, so that anything showing through the panel would
        // end up in the picture.
        host->render(&img);
        const QRgb card = themeColor(ColorRole::CardBgV2).rgb();
        // The left margin of each row, clear of text, dividers and fields.
        for (const char *row : { "search_more_filter_assets", "search_more_filter_categories",
                 "search_more_filter_money_min", "search_more_filter_confirm_button" }) {
            const QWidget *w = panel->findChild<QWidget *>(QString::fromLatin1(row));
            ASSERT_NE(w, nullptr) << row;
            // Three pixels in from the panel's left edge, at half the height of the row. Both are
            // mapped to the host, because the image has the host's size and origin.
            const QPoint margin(panel->mapTo(host.get(), QPoint(3, 0)).x(),
                w->mapTo(host.get(), QPoint(0, w->height() / 2)).y());
            EXPECT_EQ(img.pixel(margin), card) << row << " at " << margin.x() << "," << margin.y();
        }
    }
    ThemeState::instance().setThemeId(kThemeIdLight);
}
} // namespace
