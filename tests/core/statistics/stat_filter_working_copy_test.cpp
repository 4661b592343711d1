/*
 * Checks the editable copy of the statistics filters: what it takes from the shared providers when
 * it opens, how its choices travel back, and which figures the database gives once they have. The
 * constructor's flag picks the path: true sends a choice on at once, false holds it until
 * confirm() and applyToStatistics(). The tests read the providers' refresh count to tell whether a
 * choice asked the statistics to load again. The fixture holds a lease on the providers during
 * each test, and reloadMembers() is awaited before the shown members are read.
 */
#include "core/statistics/stat_filter_working_copy.h"

#include "core/statistics/stat_filter_rules.h"
#include "core/statistics/stat_presenter.h"
#include "stat_db_fixture.h"

#include <gtest/gtest.h>

namespace {

// Keeps every delivery in order, so a test can check the number of deliveries as well as the
// figures.
class RecordingView : public StatView {
public:
    void onGetData(TimeRangeStatistics statistics) override { received.push_back(std::move(statistics)); }
    std::vector<TimeRangeStatistics> received;
};

const QString kBob = QStringLiteral("u-bob");
const QString kCat = QStringLiteral("u-cat");

class StatFilterWorkingCopyTest : public StatDbFixture {
protected:
    void SetUp() override
    {
        StatDbFixture::SetUp();
        SessionContext::instance().setAccount(
            uid, SessionContext::instance().token(), Json { { "id", uid.toStdString() }, { "name", "Amy" } });
        setNow(2026, 3, 14);
        // Taken after the clock is set, so that a default period built from the present month is
        // March 2026.
        lease = std::make_unique<StatFilterProviders::Lease>();
    }
    void TearDown() override
    {
        // Let go before the base fixture is torn down, the reverse of the order in SetUp().
        lease.reset();
        StatDbFixture::TearDown();
    }

    BookMember member(qint64 bookId, const QString &id, const char *name) const
    {
        return BookMember(bookId, QString::fromUtf8(name), id);
    }
    Book withMembers(qint64 id, QList<BookMember> members) const
    {
        Book b = book(id);
        b.members = std::move(members);
        // Counts the list already stored in the book, because the parameter was moved from on the
        // line before.
        b.membercount = static_cast<int>(b.members->size());
        return b;
    }
    Book book1() const { return withMembers(1, { member(1, uid, "Amy"), member(1, kBob, "Bob") }); }
    Book book2() const { return withMembers(2, { member(2, kBob, "Bob"), member(2, kCat, "Cat") }); }

    // Any user other than uid is named Bob, which fits the two users generateBooks() passes in.
    Bill billOf(
        qint64 id, qint64 bookId, const QString &user, int type, double money, qint64 time, qint64 cate)
    {
        Bill b = bill(id, type, money, time, cate);
        b.bookId = bookId;
        b.userid = user;
        b.userName = user == uid ? QStringLiteral("Amy") : QStringLiteral("Bob");
        return b;
    }

    // Two books, two members, two currencies, three categories, three periods.
    void generateBooks()
    {
        category(100, "Food", 0);
        category(200, "Rent", 0);
        category(300, "Salary", 1);
        std::vector<Bill> bills {
            billOf(1, 1, uid, Bill::Spend, 30, at(2026, 3, 2), 100),
            billOf(2, 1, kBob, Bill::Spend, 50, at(2026, 3, 3), 200),
            billOf(3, 1, uid, Bill::Income, 1000, at(2026, 3, 5), 300),
            billOf(4, 2, kBob, Bill::Spend, 20, at(2026, 3, 6), 100),
            billOf(6, 1, uid, Bill::Spend, 7, at(2026, 2, 20), 100),
            billOf(7, 2, uid, Bill::Income, 200, at(2025, 12, 24), 300),
        };
        Bill dollars = billOf(5, 1, uid, Bill::Spend, 72.5, at(2026, 3, 9), 100);
        // The bill's own money is 72.5 yuan and the extra records the 10 dollars paid. Cases
        // without a currency, or with another filter only, count 72.5, while the dollar cases
        // count 10.
        dollars.setCurrencyExtra(currencies("USD", 10, "CNY", 72.5, "CNY", 72.5));
        bills.push_back(dollars);
        save(bills);
    }

    // What the statistics page would show for the providers as they are now.
    TimeRangeStatistics loadStatistics()
    {
        StatFilterProviders &p = statFilters();
        RecordingView view;
        // The presenter gets plain pointers to the view and the page, so both are declared before
        // it and stay alive until the awaited load has ended.
        QObject page;
        StatPresenterImpl presenter(&view, &page);
        awaitTask(presenter.refresh(p.dateFilter(), p.bookFilter(), p.memberFilter(), p.currencyFilter(),
            p.categoriesFilter(), p.tagsFilter()));
        // A fatal assertion cannot be used in a function that returns a value. The check is
        // therefore non-fatal, and the next line falls back to empty statistics instead of reading
        // the front of an empty vector.
        EXPECT_EQ(view.received.size(), 1u);
        return view.received.empty() ? TimeRangeStatistics() : view.received.front();
    }

    std::unique_ptr<StatFilterProviders::Lease> lease;
};

QStringList idsOf(const QList<BookMember> &members)
{
    QStringList out;
    for (const BookMember &m : members)
        out << m.id;
    return out;
}

// Each expected figure is a sum over the bills of generateBooks(). Book 1 in March spends 30 + 50
// + 72.5 = 152.5; book 2 adds Bob's 20 for 172.5; the whole of 2026 adds February's 7 to book 1
// for 159.5. The December income of 200 counts only where the period reaches back to 2025 and book
// 2 is chosen.
TEST_F(StatFilterWorkingCopyTest, FilterCombinationsReachTheStatisticsOfAGeneratedBook)
{
    generateBooks();
    Category food;
    food.id = 100;
    food.name = QStringLiteral("Food");
    struct Case {
        const char *what;
        DateFilter date;
        QList<qint64> books;
        QStringList members;
        std::optional<QString> currency;
        bool onlyFood;
        double spend;
        double income;
    } cases[] = {
        { "this month, the current book", DateFilter::newMonthFilter(), { 1 }, {}, {}, false, 152.5, 1000 },
        { "both books", DateFilter::newMonthFilter(), { 1, 2 }, {}, {}, false, 172.5, 1000 },
        { "Bob in both books", DateFilter::newMonthFilter(), { 1, 2 }, { kBob }, {}, false, 70, 0 },
        { "in dollars", DateFilter::newMonthFilter(), { 1 }, {}, QStringLiteral("USD"), false, 10, 0 },
        { "in yuan", DateFilter::newMonthFilter(), { 1 }, {}, QStringLiteral("CNY"), false, 80, 1000 },
        { "the whole year", DateFilter::newYearFilter(2026), { 1 }, {}, {}, false, 159.5, 1000 },
        { "all time in both books", DateFilter(), { 1, 2 }, {}, {}, false, 179.5, 1200 },
        { "food this month", DateFilter::newMonthFilter(), { 1 }, {}, {}, true, 102.5, 0 },
        { "Amy's food this year", DateFilter::newYearFilter(2026), { 1 }, { uid }, {}, true, 109.5, 0 },
        { "Amy's food in dollars, both books", DateFilter::newYearFilter(2026), { 1, 2 }, { uid },
            QStringLiteral("USD"), true, 10, 0 },
        { "the second book in December", DateFilter::newMonthFilter(2025, 12), { 2 }, {}, {}, false, 0, 200 },
    };
    // The cases share one set of providers, so each one has to overwrite every filter the case
    // before it may have left behind.
    for (const Case &c : cases) {
        StatFilterChoice choice;
        choice.date = c.date;
        for (qint64 id : c.books)
            choice.books << (id == 1 ? book1() : book2());
        // The member carries book 1 even when both books are chosen. Bob's case still expects 50 +
        // 20 = 70, so members are matched by user id and not by book.
        for (const QString &m : c.members)
            choice.members << member(1, m, "member");
        choice.applyToStatistics();
        // Categories are not part of what this choice carries here, so they are set directly;
        // nullopt removes the food filter of an earlier case.
        statFilters().setCategoriesFilter(
            c.onlyFood ? std::optional(CategoriesFilter({ food })) : std::nullopt);
        // An empty currency has to clear the last one: the whole-year case follows the yuan case
        // and expects the 72.5 of the dollar bill to be counted again.
        StatFilterRules::changeStatCurrency(c.currency);

        const TimeRangeStatistics r = loadStatistics();
        EXPECT_DOUBLE_EQ(r.statSet.totalSpend(), c.spend) << c.what;
        EXPECT_DOUBLE_EQ(r.statSet.totalIncome(), c.income) << c.what;
    }
}

TEST_F(StatFilterWorkingCopyTest, OpeningCopiesTheStatisticsAndConfirmModeLeavesThemAlone)
{
    StatFilterProviders &p = statFilters();
    // The providers get a book, a member and a category but no tags, so the copy can be checked
    // for both a filter that is set and one that is absent.
    p.bookFilter()->copy(BookFilter(book2()));
    p.memberFilter()->addMember(member(2, kBob, "Bob"));
    Category food;
    food.id = 100;
    p.setCategoriesFilter(CategoriesFilter({ food }));

    StatFilterWorkingCopy copy(false);
    EXPECT_EQ(copy.books()->firstId(), 2);
    EXPECT_EQ(idsOf(copy.members()->members()), QStringList { kBob });
    ASSERT_TRUE(copy.categories());
    EXPECT_FALSE(copy.tags());

    // Book 2 is already chosen, so this tap would make two books in the shared filter if it went
    // through; the check below still finds one.
    copy.tapBook(book1());
    copy.chooseMember(member(2, kCat, "Cat"));
    copy.setTagList({});
    copy.setCategories(CategoriesFilter());
    EXPECT_EQ(p.bookFilter()->books().size(), 1);
    EXPECT_EQ(p.memberFilter()->members().size(), 1);
    EXPECT_TRUE(p.categoriesFilter()) << "confirm mode: only Confirm writes the statistics";
    EXPECT_EQ(p.refresh(), 0);
    EXPECT_FALSE(copy.categories()) << "no categories chosen means all";
    ASSERT_TRUE(copy.tags()) << "removing every tag leaves an empty filter, not none";
    EXPECT_FALSE(copy.tags()->hasFilter());
}

// Follows the refresh count through a copy that applies at once: a tap that changes nothing must
// leave it at 0, and the first real change brings it to 1.
TEST_F(StatFilterWorkingCopyTest, ApplyAtOnceSendsEveryChoiceIncludingTheBooks)
{
    StatFilterProviders &p = statFilters();
    p.bookFilter()->copy(BookFilter(book1()));
    StatFilterWorkingCopy copy(true);

    copy.tapBook(book1());
    EXPECT_EQ(copy.books()->books().size(), 1) << "the only chosen book stays chosen";
    EXPECT_EQ(p.refresh(), 0);

    copy.tapBook(book2());
    EXPECT_EQ(p.bookFilter()->ids(), (QSet<qint64> { 1, 2 })) << "the book choice reaches the statistics";
    EXPECT_EQ(p.refresh(), 1);

    Category food;
    food.id = 100;
    copy.setCategories(CategoriesFilter({ food }));
    ASSERT_TRUE(p.categoriesFilter());
    // No tag has been chosen yet; setting the match mode alone is enough to create a tag filter in
    // the providers.
    copy.setTagMatchMode(TagMatchMode::all);
    ASSERT_TRUE(p.tagsFilter());
    EXPECT_EQ(p.tagsFilter()->mode, TagMatchMode::all);
    awaitTask(copy.reloadMembers());
    copy.chooseMember(member(1, kBob, "Bob"));
    EXPECT_EQ(idsOf(p.memberFilter()->members()), QStringList { kBob });
    // The second book, the categories, the match mode and the member make four changes. The bound
    // is open above, so it does not fix whether reloading the members counts too.
    EXPECT_GE(p.refresh(), 4);
}

// Book 1 has Amy and Bob, book 2 has Bob and Cat. Adding and then removing book 2 shows how the
// list grows, and how a chosen member is dropped again.
TEST_F(StatFilterWorkingCopyTest, MembersFollowTheChosenBooks)
{
    StatFilterProviders &p = statFilters();
    p.bookFilter()->copy(BookFilter(book1()));
    StatFilterWorkingCopy copy(true);
    awaitTask(copy.reloadMembers());
    EXPECT_EQ(idsOf(copy.shownMembers()), (QStringList { uid, kBob }));

    copy.tapBook(book2());
    awaitTask(copy.reloadMembers());
    EXPECT_EQ(idsOf(copy.shownMembers()), (QStringList { uid, kBob, kCat }))
        << "in book order, a member of both books once at the first book's place";

    copy.chooseMember(member(2, kCat, "Cat"));
    copy.chooseMember(member(1, kBob, "Bob"));
    const int before = p.refresh();
    // A second tap takes book 2 out, which is possible because book 1 is still chosen. Cat belongs
    // to book 2 alone and goes with it, while Bob stays through book 1.
    copy.tapBook(book2());
    awaitTask(copy.reloadMembers());
    EXPECT_EQ(idsOf(copy.shownMembers()), (QStringList { uid, kBob }));
    EXPECT_EQ(idsOf(copy.members()->members()), QStringList { kBob })
        << "a member of a book no longer chosen leaves the member filter";
    EXPECT_EQ(idsOf(p.memberFilter()->members()), QStringList { kBob });
    EXPECT_GT(p.refresh(), before);

    // The same user comes from books 1 and 3 with an empty list between them, and is merged to one
    // entry by id.
    EXPECT_EQ(
        StatFilterWorkingCopy::mergeMembers({ { member(1, uid, "Amy") }, {}, { member(3, uid, "Amy") } })
            .size(),
        1);
}

TEST_F(StatFilterWorkingCopyTest, TheLocalBookListsOnlyTheSignedInUserAndSignedOutListsNobody)
{
    // The book is given no member list here, so the single row expected is the signed-in user's.
    statFilters().bookFilter()->copy(BookFilter(Book(-1, uid)));
    StatFilterWorkingCopy copy(false);
    awaitTask(copy.reloadMembers());
    EXPECT_EQ(idsOf(copy.shownMembers()), QStringList { uid });

    // The same copy is used again, so the reload has to remove the row it showed before and not
    // just add nothing.
    signOutLocally();
    awaitTask(copy.reloadMembers());
    EXPECT_TRUE(copy.shownMembers().isEmpty());
}

TEST_F(StatFilterWorkingCopyTest, ConfirmAndResetHandTheOwnerTheirFilters)
{
    StatFilterProviders &p = statFilters();
    StatFilterWorkingCopy copy(false);
    copy.timePanel()->start(DateFilter::newMonthFilter());
    // With the clock in March 2026 this preset marks the year 2026, as the confirmed date shows.
    copy.timePanel()->tapPreset(3);
    copy.timePanel()->checkCustomFilter(localDateTime(2026, 1, 2), true); // half a range
    Category food;
    food.id = 100;
    copy.setCategories(CategoriesFilter({ food }));
    Tag tag;
    tag.id = QStringLiteral("t1");
    copy.setTagList({ tag });

    const StatFilterChoice chosen = copy.confirm();
    EXPECT_TRUE(chosen.date == DateFilter::newYearFilter(2026)) << "the marked period, not the half range";
    ASSERT_TRUE(chosen.tags);
    EXPECT_TRUE(chosen.tags->hasFilter());
    ASSERT_TRUE(p.categoriesFilter()) << "Confirm writes the categories itself";
    // Writes the rest of the choice. The categories were already in the providers after confirm(),
    // and the two steps together raise the refresh count only once.
    chosen.applyToStatistics();
    EXPECT_TRUE(p.dateFilter() == DateFilter::newYearFilter(2026));
    EXPECT_EQ(p.refresh(), 1);

    // Clears the categories in the providers at once but only returns the other defaults, so the
    // earlier tag filter goes when applyToStatistics() runs below.
    const StatFilterChoice defaults = StatFilterWorkingCopy::reset();
    EXPECT_FALSE(p.categoriesFilter());
    EXPECT_TRUE(defaults.date == DateFilter::newMonthFilter());
    ASSERT_EQ(defaults.books.size(), 1);
    EXPECT_EQ(defaults.books.first().bookId, BookManager::instance().getCurrentBookId());
    EXPECT_TRUE(defaults.members.isEmpty());
    EXPECT_FALSE(defaults.tags);
    defaults.applyToStatistics();
    EXPECT_FALSE(p.tagsFilter()) << "a reset clears an earlier tag filter";
    EXPECT_FALSE(StatFilterRules::isStatFilterApplied());
}

} // namespace
