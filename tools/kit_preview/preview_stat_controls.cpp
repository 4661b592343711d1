// Pictures of the statistics controls: the filter page and its time panel,
// the category ranking and period rows, the category and member pies, and
// the small app-bar controls, each with typical and edge data.
#include "book/book_manager.h"
#include "common/time/local_date.h"
#include "core/book/book_list_presenter.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "core/statistics/stat_filter_providers.h"
#include "preview_registry.h"
#include "ui/statistics/controls/asset_init_value_widget.h"
#include "ui/statistics/controls/bill_stat_currency_action_button.h"
#include "ui/statistics/controls/common_stat_header_widget.h"
#include "ui/statistics/controls/date_filter_pick_widget.h"
#include "ui/statistics/controls/stat_date_filter_pick_widget.h"
#include "ui/statistics/controls/stat_filter_action_button_for_mobile.h"
#include "ui/statistics/controls/stat_title_widget2.h"
#include "ui/statistics/controls/stat_top_items_cell_widget.h"
#include "ui/statistics/filter/bill_stat_filter_list.h"
#include "ui/statistics/filter/stat_filter_book_list.h"
#include "ui/statistics/filter/stat_filter_page_for_mobile.h"
#include "ui/statistics/filter/stat_filter_time_panel.h"
#include "ui/statistics/pie/category_pie_chart_wrapper.h"
#include "ui/statistics/pie/member_pie_chart_wrapper.h"
#include "ui/statistics/ranking/category_stat_widget.h"
#include "ui/statistics/ranking/stat_detail_row_widget.h"

#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {
// A scratch data directory and a signed-in user, so nothing reads real data
// and no book list is fetched.
void scratchSession()
{
    // Static, so the directory outlives every picture; its destructor removes it at the end of the
    // run.
    static QTemporaryDir dir;
    static bool done = false;
    // Several pictures ask for the session. Only the first call sets it up, so the account and the
    // stored values carry over from one picture to the next.
    if (done)
        return;
    done = true;
    // Set ahead of the store and the account, so whatever looks up the data directory from here on
    // finds the temporary one.
    qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
    KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
    // The id "u1" is also the owner of the sample books and the first of their members, so the
    // signed-in user is part of the family book.
    SessionContext::instance().setAccount(
        QStringLiteral("u1"), QStringLiteral("tok"), Json { { "id", "u1" }, { "name", "Amy" } });
    // Visible and hidden books have separate refresh keys. Both must be recorded, or the list left
    // out could still be fetched.
    recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kVisible));
    recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kHidden));
}

// Held for the whole run (and never released, so nothing runs after Qt is
// gone): the providers would start over with each picture.
void keepProviders()
{
    // The initialiser runs on the first call only, so however many pictures call this, they share
    // one lease.
    static auto *lease = new StatFilterProviders::Lease;
    Q_UNUSED(lease);
}

// Mind the order: this helper takes the id first, while the BookMember constructor takes the name
// before the id.
BookMember member(const char *id, const char *name)
{
    return BookMember(1, QString::fromUtf8(name), QString::fromUtf8(id));
}

// The count is stored as passed in, but the member list is the same six people for every count
// above 1. A book with one member gets no list here.
Book book(qint64 id, const char *name, int members)
{
    Book b(id, QStringLiteral("u1"));
    b.name = QString::fromUtf8(name);
    b.membercount = members;
    if (members > 1)
        b.members = QList<BookMember> { member("u1", "Amy"), member("u2", "Bob"), member("u3", "Cat"),
            member("u4", "Dan"), member("u5", "Eve"), member("u6", "Fay") };
    return b;
}

// The filters are shared by all pictures, so each one that depends on them calls this first and
// sets book, members and date again. That way a picture does not depend on what was drawn before
// it. The session and the providers have to be in place before the filters are touched.
void chooseBooks()
{
    scratchSession();
    keepProviders();
    statFilters().bookFilter()->copy(BookFilter(book(1, "Family", 6)));
    statFilters().memberFilter()->copy(nullptr);
    statFilters().setDateFilter(DateFilter::newMonthFilter());
}

// Returns the concrete type, so a result can be used without a cast. Any height that is not
// positive, such as the default -1, leaves the height free.
template<typename W> W *sized(W *w, int width, int height = -1)
{
    if (height > 0)
        w->setFixedSize(width, height);
    else
        w->setFixedWidth(width);
    return w;
}

QWidget *filterPage()
{
    chooseBooks();
    auto *page = new StatFilterPageForMobile({});
    // Hands the list its books directly, through the method that takes a loaded result, so no
    // request is needed. Book 1 is the one chooseBooks selected; the others bring an id below zero
    // and a name too long for its row.
    page->list()->bookList()->onGetList(QList<Book> { book(1, "Family", 6), book(-1, "Initial Book", 1),
                                            book(3, "A very long book name for a trip abroad", 2) },
        true);
    page->setFixedSize(420, 1180);
    return page;
}

QWidget *timePanels()
{
    chooseBooks();
    // The models are created before the panels that use them and have no parent until the end of
    // the function.
    auto *month = new StatTimePanelModel(false);
    auto *range = new StatTimePanelModel(false);
    auto *atOnce = new StatTimePanelModel(true);
    DateFilter custom;
    // The range runs from November 2025 to February 2026, so both years matter in how it is shown.
    custom.setTimeRangeFilter(localDateTime(2025, 11, 3), localDateTime(2026, 2, 14));
    auto *a = sized(new StatFilterTimePanel(month, DateFilter::newMonthFilter()), 400);
    auto *b = sized(new StatFilterTimePanel(range, custom), 400);
    auto *c = sized(new StatFilterTimePanel(atOnce, DateFilter::newYearFilter(2024)), 400);
    // The flag tells the two ends apart: true sets 1 February and false sets 31 March. With only
    // one of them the panel would not reach the state in the caption.
    atOnce->checkCustomFilter(localDateTime(2024, 2, 1), true);
    atOnce->checkCustomFilter(localDateTime(2024, 3, 31), false);
    // Each model now belongs to its panel and is deleted with it.
    month->setParent(a);
    range->setParent(b);
    atOnce->setParent(c);
    return previewBoard({ { "this month marked", a }, { "a custom range", b },
                            { "side column, both dates set: Confirm", c } },
        1);
}

// withSub adds a single empty entry. It carries no data; the row only has to find that the
// category has children.
CategoryStat category(qint64 id, const char *name, double spend, bool withSub = false)
{
    Category c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    CategoryStat s;
    s.category = c;
    s.statSet.addPureSpend(spend);
    if (withSub)
        s.subStats = std::vector<CategoryStat> { CategoryStat() };
    return s;
}

QWidget *ranking()
{
    scratchSession();
    auto *column = new QWidget;
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // `last` is the value of the period before. Food rises from 980 to 1250.5 and Rent falls from
    // 820 to 800. The long-named row differs by 0.005, less than a cent, so it gets no chip. Two
    // rows have no earlier value at all.
    struct Row {
        const char *name;
        double value;
        std::optional<double> last;
    } rows[] = { { "Food and drinks", 1250.5, 980 }, { "Rent", 800, 820 }, { "Transport", 40, std::nullopt },
        { "A category with a long name that gets cut", 9.99, 9.995 }, { "Gifts", 0.3, std::nullopt } };
    // The sum of the five values above: 1250.5 + 800 + 40 + 9.99 + 0.3. It is written out by hand,
    // so a changed row needs a new total or the percentages go wrong.
    const double total = 2100.79;
    int i = 0;
    for (const Row &r : rows) {
        CategoryStatWidget::Fields f;
        // Only the first row gets a child, so the list shows rows of both kinds.
        f.stat = category(i + 1, r.name, r.value, i == 0);
        f.value = r.value;
        f.total = total;
        f.index = i;
        // Tied to the five rows above; a sixth would need a new index here.
        f.isLast = i == 4;
        f.lastValue = r.last;
        f.showMoM = true;
        f.onTap = [](const CategoryStat &, int) {};
        l->addWidget(new CategoryStatWidget(f));
        ++i;
    }
    column->setFixedWidth(420);

    auto *table = new QWidget;
    auto *t = new QVBoxLayout(table);
    t->setContentsMargins(0, 0, 0, 0);
    t->setSpacing(0);
    t->addWidget(new DailyStatDetailHeaderLayout(QStringLiteral("Details"), QStringLiteral("Month")));
    // Income first, then expense, matching the two calls in the loop. February has no income, and
    // January's millions test how wide numbers fit the columns.
    const double values[][2] = { { 3200, 2100.5 }, { 0, 450 }, { 2600000, 100000 } };
    const char *labels[] = { "Mar", "Feb", "Jan" };
    for (int m = 0; m < 3; ++m) {
        auto s = std::make_shared<MonthStat>();
        s->label = QString::fromUtf8(labels[m]);
        s->statSet.addPureIncome(values[m][0]);
        s->statSet.addPureSpend(values[m][1]);
        // The last argument is true for the third row only, which marks the end of the table.
        t->addWidget(new StatDetailRowWidget(
            s, [] {}, m == 2));
    }
    table->setFixedWidth(420);
    return previewBoard(
        { { "category ranking (12.5 % colours, chips up and down, below a cent none)", column },
            { "period table, last row in millions", table } },
        1);
}

QWidget *pies()
{
    scratchSession();
    TimeRangeStatistics stats;
    std::vector<CategoryStat> cats;
    // Falls from 820 to 6 out of 1663, so the slices run from about half the ring to well under
    // one percent.
    const double values[] = { 820, 410, 205, 120, 60, 30, 12, 6 };
    const char *names[] = { "Food", "Rent", "Transport", "Shopping", "Health", "Books", "Coffee", "Parking" };
    for (int i = 0; i < 8; ++i) {
        cats.push_back(category(i + 1, names[i], values[i]));
        // Every amount goes into the overall total as well as its category. The two must agree, or
        // the shares would not add up to the whole.
        stats.statSet.addPureSpend(values[i]);
    }
    stats.spendCategoryStats = cats;
    auto *pie = sized(new CategoryPieChartWrapper(true, 0, stats, {}), 420);

    TimeRangeStatistics one;
    one.statSet.addPureSpend(40);
    // The only category holds the entire total, 40 of 40, so one slice has to close the ring.
    one.spendCategoryStats = std::vector<CategoryStat> { category(1, "Food", 40) };
    auto *full = sized(new CategoryPieChartWrapper(false, 0, one, {}), 420);
    auto *empty = sized(new CategoryPieChartWrapper(true, 1, TimeRangeStatistics(), {}), 420);

    TimeRangeStatistics members;
    // Adds one person and raises the shared totals by the same amounts. After the three calls the
    // expense is 1760.5, of which Amy has about 75 % and Bob about 25 %. Cat adds income only.
    auto add = [&](const char *name, double spend, double income) {
        MemberStat m;
        m.userid = QString::fromUtf8(name);
        m.userName = QString::fromUtf8(name);
        m.statSet.addPureSpend(spend);
        m.statSet.addPureIncome(income);
        members.statSet.addPureSpend(spend);
        members.statSet.addPureIncome(income);
        // memberStats starts out without a value, and pushing into it in that state is undefined,
        // so the first call creates an empty list.
        if (!members.memberStats)
            members.memberStats = std::vector<MemberStat> {};
        members.memberStats->push_back(m);
    };
    add("Amy", 1320.5, 5000);
    add("Bob", 440, 0);
    add("Cat", 0, 800);
    // Built last, once all three members are in the statistics.
    auto *memberCard = sized(new MemberPieChartWrapper(members, {}), 420);
    return previewBoard({ { "eight categories", pie }, { "one category: full ring", full },
        { "no categories: grey ring", empty }, { "members (Cat has no spend: row, no slice)", memberCard } });
}

QWidget *smallControls()
{
    // The two StatDateFilterPickWidget bars below are given no date of their own, so the shared
    // filters are set first.
    chooseBooks();
    auto *bar = sized(new StatDateFilterPickWidget(false), 380);
    auto *cardBar = sized(new StatDateFilterPickWidget(true), 380);
    DateFilterPickWidget::Fields f;
    // Unlike those bars, this one takes its date through its fields, here a range across two
    // months.
    DateFilter range;
    range.setTimeRangeFilter(localDateTime(2026, 1, 5), localDateTime(2026, 2, 7));
    f.dateFilter = range;
    f.showArrow = true;
    auto *rangeBar = sized(new DateFilterPickWidget(f), 380);
    auto *idle = new StatFilterActionButtonForMobile({}, false);
    auto *v2 = new StatFilterActionButtonForMobile({}, true);
    auto *currency = new BillStatCurrencyActionButton(QStringList { "CNY", "USD" }, false);
    auto *currencyV2 = new BillStatCurrencyActionButton(QStringList { "CNY", "USD" }, true);
    auto *title = new StatTitleWidget2;
    auto *cells = new QWidget;
    auto *row = new QHBoxLayout(cells);
    // Only the first cell has a tap handler; the rest of its fields stay empty, as in the second.
    row->addWidget(new StatTopItemsCellWidget({ "Expense", "¥1,250.50", [] {}, {}, {}, {}, {}, {} }));
    row->addWidget(new StatTopItemsCellWidget({ "Income", "¥5,000.00", {}, {}, {}, {}, {}, {} }));
    Asset account;
    // The creation time is the one field filled in; everything else in the account stays at its
    // default.
    account.createtime = localSeconds(2025, 6, 1);
    auto *init = sized(new AssetInitValueWidget(account), 380);
    // The board has two columns by default and is filled in order, so each classic control and its
    // second style land on one row and share the first one's caption. An odd number of entries put
    // in front would split the pairs.
    return previewBoard(
        { { "date bar", bar }, { "date bar, card style", cardBar }, { "range, drop arrow", rangeBar },
            { "period switch", title }, { "filter button (classic, second style)", idle }, { "", v2 },
            { "currency (classic, second style)", currency }, { "", currencyV2 }, { "metric cells", cells },
            { "initial amount", init } });
}

// These functions run only when a shot is built, so the temporary session is not set up merely by
// registering them.
PreviewRegistrar registrar({
    { "stat_filter_page", filterPage, {} },
    { "stat_time_panel", timePanels, {} },
    { "stat_ranking", ranking, {} },
    { "stat_pies", pies, {} },
    { "stat_controls", smallControls, {} },
});
} // namespace
