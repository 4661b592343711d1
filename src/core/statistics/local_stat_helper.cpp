/*
 * Computes a period's statistics from local bills: totals, time groups, category lists and member
 * figures. Filters become a PeriodQuery, and the bills found are fed one by one to an Accumulator
 * inside a single database call; if that read is refused, whole bills are loaded and processStat
 * drives the same kind of Accumulator. The order of calls matters: bills come sorted by time, a
 * returned parent id is answered with addParent before the next bill, and finish comes last.
 * billsOf shares the query and the filter but returns the bills themselves.
 */
#include "core/statistics/local_stat_helper.h"

#include "account/account_manager.h"
#include "bean/billlist/bill_stat_item.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/config/user_api_configs.h"
#include "core/database/database.h"
#include "database/bill_dao.h"
#include "database/bill_figures_reader.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "utils/datetime_exts.h"

#include <memory>

namespace {

QString symbolOf(const Bill &bill, const QString &baseCurrency)
{
    if (const auto c = bill.getCurrencyExtra(); c && c->srcSymbol)
        return *c->srcSymbol;
    return baseCurrency;
}

// The local date of a time from the zone's offset at it, which holds for
// months: a few time-zone conversions per fortnight of bills and some
// twenty at a change of offset, instead of a few per day. The one thing it
// assumes is that no two changes of offset come within a week.
class LocalDays {
public:
    QDate of(qint64 seconds)
    {
        // Both ends belong to the span, since edge returns a time that itself has the span's
        // offset.
        if (!_valid || seconds < _lo || seconds > _hi)
            find(seconds);
        return QDate::fromJulianDay(kUnixEpochJulianDay + floorDays(seconds + _offset));
    }

private:
    static constexpr qint64 kDay = 86400;
    static constexpr qint64 kWeek = 7 * kDay;
    static constexpr qint64 kUnixEpochJulianDay = 2440588;

    // Division rounds towards zero, so times before 1970 need their own branch: -1 gives -((1 +
    // 86399) / 86400) = -1, the day before the epoch, and -86401 gives -2.
    static qint64 floorDays(qint64 s) { return s >= 0 ? s / kDay : -((-s + kDay - 1) / kDay); }
    static int offsetAt(qint64 seconds) { return fromSeconds(seconds).offsetFromUtc(); }

    // The span around `seconds` that has its offset: a week either side,
    // cut where the offset changes.
    void find(qint64 seconds)
    {
        // Set before the two calls below, because edge compares against _offset.
        _offset = offsetAt(seconds);
        _lo = edge(seconds, -kWeek);
        _hi = edge(seconds, kWeek);
        _valid = true;
    }

    // The time farthest from `from` towards from + step with from's offset.
    qint64 edge(qint64 from, qint64 step) const
    {
        // An equal offset a week away is taken to hold for the whole week between; this is where
        // the assumption about changes of offset is used.
        if (offsetAt(from + step) == _offset)
            return from + step;
        qint64 same = from;
        qint64 other = from + step;
        // Bisects in either direction: same stays at a time with from's offset, other at one with
        // a different offset. While they are at least 2 apart the midpoint differs from both, so
        // the loop ends with them one second apart.
        while (same - other > 1 || other - same > 1) {
            const qint64 mid = same + (other - same) / 2;
            (offsetAt(mid) == _offset ? same : other) = mid;
        }
        return same;
    }

    qint64 _lo = 0;
    qint64 _hi = 0;
    int _offset = 0;
    bool _valid = false;
};

// A Baoxiao bill counts as spend only when hasBaoxiaoedCompat holds; otherwise addByKind adds
// nothing for it.
bool isSpendLike(const Bill &bill)
{
    return bill.type == Bill::Spend || bill.type == Bill::InterestExpense
        || (bill.type == Bill::Baoxiao && bill.hasBaoxiaoedCompat());
}

bool isIncomeLike(const Bill &bill)
{
    return bill.type == Bill::Income || bill.type == Bill::InterestIncome;
}

void addByKind(const Bill &bill, StatSet &set, double amount)
{
    if (isSpendLike(bill))
        set.addPureSpend(amount);
    else if (isIncomeLike(bill))
        set.addPureIncome(amount);
}

// A category row read on the database thread, as CategoryDao::findById reads it.
std::optional<Category> categoryOn(SqlConnection &c, qint64 id)
{
    // The walk's lambda is a plain function and cannot co_await a CategoryDao read, so the row is
    // queried on the connection the walk already holds.
    const std::vector<Json> rows
        = c.query(CategoryDao::kTable, QStringLiteral("id = ?"), { QVariant(id) }, QString(), 1);
    return CategoryDao::read(rows.empty() ? std::nullopt : std::optional<Json>(rows.front()));
}

// What narrows a statistics' bills in memory, as the whole read's filter.
struct Narrowing {
    // An empty optional, here and below, means that this filter is not applied.
    std::optional<QSet<QString>> memberIds;
    std::optional<TagsFilter> tags;
    std::optional<CategoriesFilter> categories;
    QString baseCurrency;
    std::optional<QString> symbol;
};

// The filter also collects the currencies the period holds, in the order
// they come. Built outside the coroutine: lambdas made in one that capture
// its parameters are destroyed twice by the compiler this project uses.
BillPredicate predicateOf(const Narrowing &n, std::shared_ptr<QList<QString>> currencies)
{
    // Held by shared pointer so that copies of the predicate go on with one set, and so that its
    // const call operator can still add to it.
    auto seen = std::make_shared<QSet<QString>>();
    return [n, currencies, seen](const Bill &b) {
        if (n.memberIds && !n.memberIds->contains(b.userid))
            return false;
        if (n.tags && !n.tags->matchBillTagIds(b.extra ? b.extra->tagIDs : std::nullopt))
            return false;
        if (n.categories && !n.categories->matchBillCategoryId(b.cateid))
            return false;
        // The currency is noted after the member, tag and category filters but before the symbol
        // filter. With a symbol chosen, the list therefore still names the other currencies of the
        // period.
        const QString symbol = symbolOf(b, n.baseCurrency);
        if (!seen->contains(symbol)) {
            seen->insert(symbol);
            currencies->append(symbol);
        }
        return !n.symbol || symbol == *n.symbol;
    };
}

// The filter for a bill without a currency of its own, as predicateOf's:
// its currency is the base currency.
bool keepPlain(const Narrowing &n, const Bill &b, bool &baseSeen, QList<QString> &currencies)
{
    if (n.memberIds && !n.memberIds->contains(b.userid))
        return false;
    if (n.tags && !n.tags->matchBillTagIds(b.extra ? b.extra->tagIDs : std::nullopt))
        return false;
    if (n.categories && !n.categories->matchBillCategoryId(b.cateid))
        return false;
    // One flag replaces the set of symbols, as a plain bill has no currency but the base. It does
    // not know what predicateOf has noted, so the base currency can enter the list twice; statOf
    // turns the list into a set.
    if (!baseSeen) {
        baseSeen = true;
        currencies.append(n.baseCurrency);
    }
    return !n.symbol || n.baseCurrency == *n.symbol;
}

qint64 endOfLocalDay(qint64 seconds)
{
    const QDate d = fromSeconds(seconds).date();
    return localSeconds(d.year(), d.month(), d.day(), 23, 59, 59);
}

} // namespace

// Both end dates count: a start and an end on the same date give 1, and 1 March to 31 March gives
// 31.
qint64 LocalStatHelper::_calendarDayCount(qint64 start, qint64 end)
{
    if (end < start)
        return 0;
    // Calendar dates, never 86,400-second steps: a DST day is 23 or 25 hours.
    return fromSeconds(start).date().daysTo(fromSeconds(end).date()) + 1;
}

std::optional<StatSet> LocalStatHelper::getAverageStatSet(const StatSet &totals, qint64 n)
{
    if (n < 1)
        return std::nullopt;
    StatSet avg;
    // The average is built from the two sums alone: a total spend of 300 over 30 days becomes a
    // pure spend of 10.
    avg.addPureSpend(totals.totalSpend() / static_cast<double>(n));
    avg.addPureIncome(totals.totalIncome() / static_cast<double>(n));
    return avg;
}

void LocalStatHelper::addSpecialTypeCategoryStat(std::vector<CategoryStat> &list, int code,
    const QString &title, const QString &iconFile, bool spend, double amount)
{
    // Negated so that a NaN is dropped along with zero and negative amounts.
    if (!(amount > 0))
        return;
    CategoryStat stat(Category::buildTypedCategory(code, title, QStringLiteral("assets/icons/") + iconFile));
    if (spend)
        stat.statSet.addPureSpend(amount);
    else
        stat.statSet.addPureIncome(amount);
    list.push_back(std::move(stat));
}

// Used by addParent when the parent has no stored row, so that its subcategories' sums still get a
// top entry. Level 1 with parent -1 gives it the shape of a top category, and the id serves as its
// name.
Category LocalStatHelper::_buildEmptyParentCategory(qint64 parentId, int billType)
{
    Category c(billType);
    c.id = parentId;
    c.name = QString::number(parentId);
    c.parentId = -1;
    c.level = 1;
    return c;
}

// Subcategories are copied under their parents once, after the last bill. The code that fills
// children also finds or makes the parent's entry in top, so no group of children is left without
// one.
void LocalStatHelper::_outputSubCateList(CateMap &top, const ChildMaps &children)
{
    for (auto &[id, stat] : top) {
        const auto it = children.find(id);
        if (it == children.end())
            continue;
        std::vector<CategoryStat> subs;
        subs.reserve(it->second.size());
        for (const auto &[childId, child] : it->second)
            subs.push_back(child);
        stat.subStats = std::move(subs);
    }
}

namespace {

// A member's name: the bill's, else the signed-in user's own for their bills.
QString memberName(const QString &userId, const std::optional<QString> &userName)
{
    std::optional<QString> name = userName;
    if (!name && userId == BillDao::loginUserId()) {
        // The type is checked because get<std::string>() throws on a JSON value that is not a
        // string; such a name counts as absent.
        if (const auto &user = AccountManager::instance().user();
            user && user->contains("name") && (*user)["name"].is_string())
            name = QString::fromStdString((*user)["name"].get<std::string>());
    }
    return name ? *name : QStringLiteral("None");
}

} // namespace

void LocalStatHelper::_onAddMemberStat(MemberMap &members, const StatSet &contribution, const QString &userId,
    const std::optional<QString> &userName)
{
    MemberStat &m = members[userId];
    m.userid = userId;
    m.userName = memberName(userId, userName);
    // Adds to the figures already held for this user, whereas the name above is replaced on each
    // call.
    m.statSet.copy(contribution);
}

LocalStatHelper::Grouping LocalStatHelper::groupingOf(
    const DateFilter &dateFilter, const std::array<qint64, 2> &range)
{
    // A year with a month gives days, a year without a complete start and end gives months,
    // neither year nor dates gives years, and a single date without a year gives no groups. A
    // complete range goes by its length: 365 calendar days still give days, 366 give years.
    if (dateFilter.year >= 1 && dateFilter.month >= 1)
        return Grouping::day;
    if (!dateFilter.start || !dateFilter.end) {
        if (dateFilter.year >= 1)
            return Grouping::month;
        if (!dateFilter.start && !dateFilter.end)
            return Grouping::year;
        return Grouping::none;
    }
    return _calendarDayCount(range[0], range[1]) <= 365 ? Grouping::day : Grouping::year;
}

CategoryStat &LocalStatHelper::_processSingleCateStat(const Bill &bill, CateMap &map, double amount)
{
    // Without a cateid the bill's category is dereferenced, so callers must have checked that
    // there is one. A category without an id is filed under -1.
    const qint64 id = bill.cateid ? *bill.cateid : bill.category->id.value_or(-1);
    auto it = map.find(id);
    if (it == map.end())
        it = map.emplace(
                    id, CategoryStat(bill.category ? std::optional<Category>(*bill.category) : std::nullopt))
                 .first;
    CategoryStat &stat = it->second;
    addByKind(bill, stat.statSet, amount);
    // The self value is what was booked on the top category directly. Amounts from its
    // subcategories reach the entry through addByKind alone, so they raise its sums but not its
    // self value.
    if (amount != 0 && stat.category && stat.category->level == 1 && stat.category->parentId == -1)
        stat.addSelfValue(amount);
    return stat;
}

// Returns false, with nothing changed yet, when the bill's parent has no entry in top. The caller
// then reads the parent and lets addParent do the work of the level 2 branch. True means there is
// nothing more to do.
bool LocalStatHelper::_processCateStatNow(const Bill &bill, Side &side, double amount)
{
    // A bill without a category is done here: it counts in the totals but in no category list.
    if (!bill.category)
        return true;
    const Category &cate = *bill.category;
    const qint64 parentId = cate.parentId.value_or(-1);
    if (cate.level == 2 && parentId > 0) {
        const auto it = side.top.find(parentId);
        // Checked before side.children[parentId] below, which would already create a group of
        // children for the missing parent.
        if (it == side.top.end())
            return false; // the parent must be read first
        CategoryStat &child = _processSingleCateStat(bill, side.children[parentId], amount);
        if (!child.category)
            child.category = cate;
        addByKind(bill, it->second.statSet, amount);
        if (!it->second.category)
            it->second.category = cate;
    } else if (cate.level == 1 && parentId == -1) {
        CategoryStat &top = _processSingleCateStat(bill, side.top, amount);
        if (!top.category)
            top.category = cate;
    }
    // Also reached by a category that is neither level 2 with a positive parent nor level 1 with
    // parent -1; it is left out of the lists.
    return true;
}

namespace {

// The period walked where it is read: the plain rows as their type and
// amount, the rich ones as whole bills, in the list's order. The rows of an
// unchanged file are those read last (a refresh reads the period before
// again).
QCoro::Task<bool> walkPeriod(std::shared_ptr<LocalStatHelper::Accumulator> walk, BillPredicate keep,
    Narrowing narrowing, std::shared_ptr<QList<QString>> currencies, QString userId, QList<qint64> bookIds,
    BillTimeRange span, bool members)
{
    // A plain row's user is read by the member figures and filter alone.
    const bool user = members || narrowing.memberIds;
    // A plain function returns this task, so the capturing lambda is not made inside a coroutine,
    // which the note at predicateOf warns about. Everything is captured by value, as the arguments
    // are gone once the function returns.
    return DBProvider::db().run<bool>([=](SqlConnection &c) {
        bool baseSeen = false;
        // No rows means the reader cannot take this period. The false goes back to statOf, which
        // then loads whole bills.
        const std::shared_ptr<const BillFiguresRows> rows = keptBillFiguresRows(c, userId, bookIds, span);
        if (!rows)
            return false;
        const BillFiguresRows &read = *rows;
        // One Bill is reused for the plain rows, so a field that the filter or the walk reads must
        // be set again for each of them, or it would carry over from the row before.
        Bill plain;
        plain.images = QStringList();
        for (const BillFiguresRow &r : read.rows) {
            const Bill *b = &plain;
            // Relies on read.rich holding a bill for each row flagged rich, as the iterator is
            // dereferenced without a check.
            if (r.rich) {
                b = &*read.rich.constFind(r.id);
            } else {
                plain.id = r.id;
                plain.time = r.time;
                plain.packId = r.packId;
                plain.type = r.type;
                plain.money = r.money;
                plain.cateid = r.hasCateid ? std::optional<qint64>(r.cateid) : std::nullopt;
                // Id 0 stays as the cateid but brings no category, so such a bill reaches the
                // totals and not the category lists.
                plain.category
                    = r.hasCateid && r.cateid != 0 ? read.categories.value(r.cateid) : CowBox<Category>();
                plain.extra = r.extra;
                if (user)
                    plain.userid = read.texts.at(r.user);
                if (members)
                    plain.userName
                        = r.userName >= 0 ? std::optional<QString>(read.texts.at(r.userName)) : std::nullopt;
            }
            // A rich bill may have a currency of its own and goes through the full predicate; a
            // plain one takes the shorter check. Both note their currencies in the same list.
            if (r.rich ? !keep(*b) : !keepPlain(narrowing, *b, baseSeen, *currencies))
                continue;
            // An id coming back means the category part of this bill is on hold. The parent must
            // be handed over before the next row, because the accumulator has room for one waiting
            // bill.
            if (const std::optional<qint64> parentId = r.rich ? walk->add(*b) : walk->addPlain(*b))
                walk->addParent(*b, categoryOn(c, *parentId));
        }
        return true;
    });
}

} // namespace

QCoro::Task<TimeRangeStatistics> LocalStatHelper::stat(
    QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter)
{
    return statOf(std::move(filters), std::move(categoriesFilter), true);
}

QCoro::Task<TimeRangeStatistics> LocalStatHelper::statForComparison(
    QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter)
{
    // Without the whole part there are no time groups and no member figures; totals and categories
    // are gathered as in stat.
    return statOf(std::move(filters), std::move(categoriesFilter), false);
}

namespace {
// What a period's statistics and its bill list both read from the filters,
// taken at once: the shared filter objects may change across a suspension.
struct PeriodQuery {
    QList<qint64> bookIds;
    std::optional<BookConfig> config;
    std::array<qint64, 2> range {};
    Narrowing narrowing;
    DateFilter date;
};

std::optional<PeriodQuery> periodQueryOf(
    const QList<StatFilterArg> &filters, std::optional<CategoriesFilter> categoriesFilter)
{
    std::optional<DateFilter> date;
    const BookFilter *books = nullptr;
    const BookMemberFilter *members = nullptr;
    std::optional<CurrencyFilter> currencyFilter;
    std::optional<TagsFilter> tags;
    // When a kind of filter is given twice, the later one wins.
    for (const StatFilterArg &f : filters) {
        if (const auto *d = std::get_if<DateFilter>(&f))
            date = *d;
        else if (const auto *b = std::get_if<const BookFilter *>(&f))
            books = *b;
        else if (const auto *m = std::get_if<const BookMemberFilter *>(&f))
            members = *m;
        else if (const auto *c = std::get_if<CurrencyFilter>(&f))
            currencyFilter = *c;
        else if (const auto *t = std::get_if<TagsFilter>(&f))
            tags = *t;
    }
    // A date filter and at least one book are required. Without them the callers return empty
    // statistics or an empty list and read nothing.
    if (!date || !books || books->isEmpty())
        return std::nullopt;
    PeriodQuery q;
    for (const Book &b : books->books())
        q.bookIds << b.bookId;
    q.config = books->getBookConfig();
    std::optional<QSet<QString>> memberIds;
    if (members && members->hasValue())
        memberIds = members->asSet();
    // A filter that is present but empty becomes no filter, here and for the categories below, so
    // the predicates have a single way to tell that nothing is narrowed.
    if (tags && !tags->hasFilter())
        tags.reset();
    if (categoriesFilter && categoriesFilter->isEmpty())
        categoriesFilter.reset();
    const QString baseCurrency = UserApiConfigs::getBaseCurrency();
    const std::optional<QString> filterSymbol = currencyFilter ? currencyFilter->symbol() : std::nullopt;
    q.range = BookConfig::getTimeRangeByDateFilter(*date, q.config);
    q.narrowing = Narrowing { memberIds, tags, categoriesFilter, baseCurrency, filterSymbol };
    q.date = *date;
    return q;
}
} // namespace

QCoro::Task<TimeRangeStatistics> LocalStatHelper::statOf(
    QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter, bool whole)
{
    const std::optional<PeriodQuery> query = periodQueryOf(filters, std::move(categoriesFilter));
    if (!query)
        co_return TimeRangeStatistics();
    const QList<qint64> &bookIds = query->bookIds;
    const int bookCount = static_cast<int>(bookIds.size());
    const std::optional<BookConfig> &config = query->config;
    const Narrowing &narrowing = query->narrowing;
    // Figures are taken in the currency filtered for, or in the base currency when none is chosen.
    const QString statCurrency = narrowing.symbol ? *narrowing.symbol : narrowing.baseCurrency;
    const auto &range = query->range;
    const DateFilter &date = query->date;
    // Taken once before the first suspension, so both reads below ask for the same user even if
    // the account changes meanwhile.
    const QString userId = BillDao::loginUserId();
    // The period is walked where it is read, a slice at a time: no list of
    // its bills is built or kept.
    auto currencies = std::make_shared<QList<QString>>();
    const auto walk = std::make_shared<Accumulator>(
        whole ? groupingOf(date, range) : Grouping::none, statCurrency, whole);
    const BillTimeRange span { range[0], range[1] };
    // The walk and the currency list are filled inside the database call and read here only after
    // it has finished.
    const bool walked = co_await walkPeriod(
        walk, predicateOf(narrowing, currencies), narrowing, currencies, userId, bookIds, span, whole);
    TimeRangeStatistics result;
    if (walked) {
        result = walk->finish(range);
    } else {
        // A row the figures' reader cannot take: the whole read, as before.
        currencies = std::make_shared<QList<QString>>();
        ListByTimeOptions options;
        // The new list needs a new predicate: the first one keeps the old list and its own set of
        // currencies already seen.
        options.dbFilter = predicateOf(narrowing, currencies);
        QList<Bill> bills = co_await BillDao().listByTime(userId, bookIds, span, options);
        result = co_await processStat(std::move(bills), bookCount, config, statCurrency, date);
        // processStat puts the bills into its result. They are replaced by their count, so this
        // path returns the same shape as the walk above.
        result.bills = StatBills::counted(result.bills ? result.bills->size() : 0);
        // processStat builds the time groups and member figures in either case, so for a
        // comparison they are taken out afterwards.
        if (!whole) {
            result.timeGroupStats.reset();
            result.memberStats.reset();
        }
    }
    result.currencies = QSet<QString>(currencies->begin(), currencies->end());
    co_return result;
}

QCoro::Task<QList<Bill>> LocalStatHelper::billsOf(
    QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter)
{
    const std::optional<PeriodQuery> query = periodQueryOf(filters, std::move(categoriesFilter));
    if (!query)
        co_return QList<Bill>();
    const QList<qint64> &bookIds = query->bookIds;
    const auto &range = query->range;
    const Narrowing &narrowing = query->narrowing;
    ListByTimeOptions options;
    // The predicate needs somewhere to note currencies; this list is not read again.
    options.dbFilter = predicateOf(narrowing, std::make_shared<QList<QString>>());
    QList<Bill> bills = co_await BillDao().listByTime(
        BillDao::loginUserId(), bookIds, BillTimeRange { range[0], range[1] }, options);
    // Bills of several books are brought into one order by time; those of a single book stay as
    // the DAO returned them.
    if (bookIds.size() >= 2)
        Bill::sortByTime(bills, true);
    co_return bills;
}

QCoro::Task<TimeRangeStatistics> LocalStatHelper::processStat(
    QList<Bill> bills, const BookFilter *bookFilter, QString currency, DateFilter dateFilter)
{
    // A null filter counts as zero books: the bills are not sorted again and the range is worked
    // out without a book config.
    const int count = bookFilter ? static_cast<int>(bookFilter->books().size()) : 0;
    const std::optional<BookConfig> config = bookFilter ? bookFilter->getBookConfig() : std::nullopt;
    return processStat(std::move(bills), count, config, std::move(currency), std::move(dateFilter));
}

QCoro::Task<TimeRangeStatistics> LocalStatHelper::processStat(QList<Bill> bills, int bookCount,
    std::optional<BookConfig> bookConfig, QString currency, DateFilter dateFilter)
{
    // Groups form from neighbouring bills, so several books must first be merged into one order by
    // time. Otherwise a day whose bills lie apart would open two groups.
    if (bookCount >= 2)
        Bill::sortByTime(bills, true);
    const auto range = BookConfig::getTimeRangeByDateFilter(dateFilter, bookConfig);
    Accumulator walk(groupingOf(dateFilter, range), currency);
    // The const view keeps the loop from detaching, and so copying, a QList whose data is shared.
    for (const Bill &bill : std::as_const(bills)) {
        if (const std::optional<qint64> parentId = walk.add(bill)) {
            // The bill is a reference into bills, which lives in the coroutine frame and is moved
            // into the result only after the loop, so it stays valid across this await.
            std::optional<Category> parent = co_await CategoryDao().findById(QVariant(*parentId));
            walk.addParent(bill, std::move(parent));
        }
    }
    TimeRangeStatistics result = walk.finish(range);
    result.bills = std::move(bills);
    co_return result;
}

struct LocalStatHelper::Accumulator::State {
    Grouping grouping = Grouping::none;
    std::optional<QString> currency;
    StatSet totals;
    std::vector<std::shared_ptr<TimeGroupStat>> groups;
    std::vector<qint64> groupTimes; // the first bill's time of each group, for its label
    // Points at the newest entry of groups. The entries are held by shared pointer, so growth of
    // the vector does not move them.
    TimeGroupStat *current = nullptr;
    Side spend, income;
    MemberMap members;
    std::map<QString, std::optional<QString>> memberNames; // the last bill's name
    QString memberId; // the last bill's user, its entry and its name's
    MemberStat *member = nullptr;
    std::optional<QString> *memberName = nullptr;
    double interestSpend = 0;
    double interestIncome = 0;
    std::optional<QDate> previousDay;
    LocalDays days;
    bool keepMembers = true;
    qsizetype count = 0;
    // Set with pendingAmount when a bill waits for its parent category, and cleared by addParent.
    Side *pendingSide = nullptr;
    double pendingAmount = 0;
};

LocalStatHelper::Accumulator::Accumulator(Grouping grouping, std::optional<QString> currency, bool members)
    : _s(std::make_unique<State>())
{
    _s->grouping = grouping;
    _s->currency = std::move(currency);
    _s->keepMembers = members;
}

// Defined after State because unique_ptr needs the complete type to destroy it.
LocalStatHelper::Accumulator::~Accumulator() = default;
LocalStatHelper::Accumulator::Accumulator(Accumulator &&) noexcept = default;
LocalStatHelper::Accumulator &LocalStatHelper::Accumulator::operator=(Accumulator &&) noexcept = default;

qsizetype LocalStatHelper::Accumulator::count() const
{
    return _s->count;
}

namespace {

// What StatSet::copy adds for a plain bill's figures, field by field: the
// figures of a bill of this type and amount without extra are one or two
// fields, and copy also counts the two reimbursement fields of every bill
// (a zero counts there).
void addPlainFigures(StatSet &to, int type, double money)
{
    // Adding to 0.0 turns a negative zero into a plain zero and leaves other amounts as they are.
    const double a = 0.0 + money; // as a figure starting from zero holds it
    double totalBaoXiao = 0;
    double notBaoXiao = 0;
    switch (type) {
    case Bill::Spend:
    case Bill::InterestExpense:
        to.addPureSpend(a);
        break;
    case Bill::Income:
    case Bill::InterestIncome:
        // Income is added only above zero, while spend is added whatever its sign.
        if (a > 0)
            to.addPureIncome(a);
        break;
    case Bill::Transfer:
        to.addTransfer(a);
        break;
    case Bill::CreditRepay:
        to.addCreditHuanKuan(a);
        break;
    case Bill::Baoxiao:
        // Nothing of a plain bill is reimbursed, so an amount of 80 sets both figures to 80. A
        // negative amount leaves both at 0.
        if (a >= 0)
            totalBaoXiao = notBaoXiao = 0.0 + a;
        to.addBaoxiaoWithRefund(a);
        break;
    case Bill::Refund:
        to.addRefund(a);
        break;
    case Bill::BaoxiaoRecord:
        to.addEDBaoxiao(a);
        break;
    default:
        break;
    }
    to.addTotalBaoXiao(totalBaoXiao);
    to.addNotBaoXiao(notBaoXiao);
}

} // namespace

std::optional<qint64> LocalStatHelper::Accumulator::add(const Bill &bill)
{
    // The figures are worked out once here; addWith then adds the same set to the group, the
    // totals and the member.
    const BillStatItem item = BillStatItem::fromBill2(bill, false, _s->currency);
    return addWith(bill, &item.statSet);
}

std::optional<qint64> LocalStatHelper::Accumulator::addPlain(const Bill &bill)
{
    // Without a ready set of figures addWith derives them from the type and the money alone. What
    // the bill's extra holds has no effect on them, so this is for bills that need nothing from
    // it.
    return addWith(bill, nullptr);
}

// Opens a group when the bill's day, month or year differs from that of the bill before. Bills of
// 3 May, 3 May, 2 May and 30 April open three day groups, two month groups or one year group.
void LocalStatHelper::Accumulator::openGroup(qint64 time)
{
    State &s = *_s;
    const QDate day = s.days.of(time);
    const bool first = !s.previousDay;
    // Most bills share the day of the one before: its month and year are
    // worked out only for a new day.
    const bool newDay = first || day != *s.previousDay;
    const auto open = [&](std::shared_ptr<TimeGroupStat> entry) {
        // Taken before the move below, which leaves entry empty.
        s.current = entry.get();
        s.groups.push_back(std::move(entry));
        s.groupTimes.push_back(time);
    };
    switch (s.grouping) {
    case Grouping::day:
        if (newDay) {
            auto entry = std::make_shared<DayStat>();
            // The time of the day's first bill; finish reads it from the front group to find the
            // newest day.
            entry->time = time;
            open(std::move(entry));
        }
        break;
    case Grouping::month:
        if (newDay
            && (first || day.year() != s.previousDay->year() || day.month() != s.previousDay->month())) {
            auto entry = std::make_shared<MonthStat>();
            entry->year = day.year();
            entry->month = day.month();
            open(std::move(entry));
        }
        break;
    case Grouping::year:
        if (newDay && (first || day.year() != s.previousDay->year())) {
            auto entry = std::make_shared<YearStat>();
            entry->year = day.year();
            open(std::move(entry));
        }
        break;
    case Grouping::none:
        break;
    }
    s.previousDay = day;
}

std::optional<qint64> LocalStatHelper::Accumulator::addWith(const Bill &bill, const StatSet *part)
{
    State &s = *_s;
    ++s.count;
    // Without grouping no group is opened, current stays null and the checks below skip the group
    // figures.
    if (s.grouping != Grouping::none)
        openGroup(bill.time);

    // Bills of one user mostly follow each other: the map is searched only
    // when the user changes (its entries never move).
    if (s.keepMembers && (!s.member || s.memberId != bill.userid)) {
        s.memberId = bill.userid;
        s.member = &s.members[bill.userid];
        s.member->userid = bill.userid;
        s.memberName = &s.memberNames[bill.userid];
    }
    // Written for each bill and not just when the user changes, so the last bill decides, even one
    // without a name; finish then looks for a name in the account.
    if (s.member)
        *s.memberName = bill.userName;

    Side *side = nullptr;
    double amount = 0;
    if (part) {
        if (s.current)
            s.current->statSet.copy(*part);
        s.totals.copy(*part);
        if (s.member)
            s.member->statSet.copy(*part);
        switch (bill.type) {
        case Bill::Spend:
            side = &s.spend;
            amount = part->pureSpend;
            break;
        case Bill::Income:
            side = &s.income;
            amount = part->pureIncome;
            break;
        case Bill::Baoxiao:
            side = &s.spend;
            // The categories get the spend part of the figures for this type, not the bill's
            // money.
            amount = part->baoxiaoSpend;
            break;
        case Bill::InterestExpense:
            // Interest goes to no category of the bill. It is summed apart, and finish lists it as
            // a single special entry.
            s.interestSpend = Decimal::add(s.interestSpend, part->pureSpend);
            break;
        case Bill::InterestIncome:
            s.interestIncome = Decimal::add(s.interestIncome, part->pureIncome);
            break;
        default:
            break;
        }
    } else {
        if (s.current)
            addPlainFigures(s.current->statSet, bill.type, bill.money);
        addPlainFigures(s.totals, bill.type, bill.money);
        if (s.member)
            addPlainFigures(s.member->statSet, bill.type, bill.money);
        // The category amounts of the bill's figures: nothing reimbursed
        // means no reimbursement spend.
        const double a = 0.0 + bill.money;
        switch (bill.type) {
        case Bill::Spend:
            side = &s.spend;
            amount = a;
            break;
        case Bill::Income:
            side = &s.income;
            // Follows the rule of addPlainFigures, so a negative income makes no category entry
            // either.
            amount = a > 0 ? a : 0.0;
            break;
        case Bill::InterestExpense:
            s.interestSpend = Decimal::add(s.interestSpend, a);
            break;
        case Bill::InterestIncome:
            s.interestIncome = Decimal::add(s.interestIncome, a > 0 ? a : 0.0);
            break;
        default:
            break;
        }
    }
    // The order of the tests matters: the category maps are touched only with a side and an amount
    // above zero. A transfer or a refund has no side and ends here with its totals counted. False
    // comes back only for a bill with a category whose parent is missing, so the return below may
    // dereference it.
    if (!side || !(amount > 0) || _processCateStatNow(bill, *side, amount))
        return std::nullopt;
    // Kept for addParent, which receives just the bill and its parent. There is one slot, so
    // adding another bill first could overwrite it.
    s.pendingSide = side;
    s.pendingAmount = amount;
    return bill.category->parentId.value_or(-1);
}

void LocalStatHelper::Accumulator::addParent(const Bill &bill, std::optional<Category> parent)
{
    State &s = *_s;
    // Emptied at once, so a second call, or a call while no bill is waiting, changes nothing.
    Side *side = std::exchange(s.pendingSide, nullptr);
    if (!side || !bill.category)
        return;
    const double amount = s.pendingAmount;
    const Category &cate = *bill.category;
    const qint64 parentId = cate.parentId.value_or(-1);
    // The same steps as the level 2 branch of _processCateStatNow, which stopped before changing
    // anything, so the amount is counted once.
    CategoryStat &child = _processSingleCateStat(bill, side->children[parentId], amount);
    if (!child.category)
        child.category = cate;
    auto it = side->top.find(parentId);
    if (it == side->top.end()) {
        if (!parent)
            parent = _buildEmptyParentCategory(parentId, bill.type);
        it = side->top.emplace(parentId, CategoryStat(std::move(parent))).first;
    }
    addByKind(bill, it->second.statSet, amount);
    if (!it->second.category)
        it->second.category = cate;
}

TimeRangeStatistics LocalStatHelper::Accumulator::finish(const std::array<qint64, 2> &range)
{
    // Groups, category entries and member entries are moved out of this state below, so finish is
    // the last call to make on an accumulator.
    State &s = *_s;
    TimeRangeStatistics result;
    result.bills = StatBills::counted(s.count);
    result.statSet = s.totals;
    const StatSet &totals = s.totals;
    auto &groups = s.groups;
    for (size_t i = 0; i < groups.size(); ++i) {
        // Labels are formatted after the walk, once per group, from the time of the group's first
        // bill.
        const QDateTime at = fromSeconds(s.groupTimes[i]);
        switch (groups[i]->kind()) {
        case TimeGroupStat::Kind::day:
            static_cast<DayStat &>(*groups[i]).label = DateTimeExtension::formattedMonthDate(at);
            break;
        case TimeGroupStat::Kind::month:
            static_cast<MonthStat &>(*groups[i]).label = DateTimeExtension::formattedMonthShort(at);
            break;
        case TimeGroupStat::Kind::year:
            static_cast<YearStat &>(*groups[i]).label = DateTimeExtension::formattedYear(at);
            break;
        }
    }

    // With no group timeGroupStats is not set, and no average is worked out.
    if (!groups.empty()) {
        qint64 n = 0;
        std::shared_ptr<TimeGroupStat> average;
        switch (groups.front()->kind()) {
        case TimeGroupStat::Kind::year: {
            // Counts the years that hold bills and not the calendar span: bills in 2020 and 2023
            // alone are averaged over 2. Months below are counted the same way.
            n = static_cast<qint64>(groups.size());
            auto a = std::make_shared<YearStat>();
            a->label = S::average();
            average = a;
            break;
        }
        case TimeGroupStat::Kind::month: {
            n = static_cast<qint64>(groups.size());
            auto a = std::make_shared<MonthStat>();
            a->label = S::average();
            average = a;
            break;
        }
        case TimeGroupStat::Kind::day: {
            // Bills come newest first, so the front group is the newest day.
            const qint64 newestDay = static_cast<const DayStat &>(*groups.front()).time;
            // The days run to today or to the newest bill's day, whichever is later, but not past
            // the range. For 1 to 30 June, with today the 10th and a newest bill on the 12th, the
            // average is over 12 days; once June has passed, over 30.
            const qint64 end
                = std::min(range[1], std::max(endOfLocalDay(newestDay), endOfLocalDay(nowSeconds())));
            n = _calendarDayCount(range[0], end);
            auto a = std::make_shared<DayStat>();
            a->label = S::average();
            average = a;
            break;
        }
        }
        // The average goes in as a last group of the same kind, marked by isAverage so that sums
        // can leave it out. A count below 1 gives none.
        if (const auto avg = getAverageStatSet(totals, n)) {
            average->isAverage = true;
            average->averageCount = n;
            average->statSet = *avg;
            groups.push_back(std::move(average));
        }
        result.timeGroupStats = std::move(groups);
    }

    Side &spend = s.spend;
    Side &income = s.income;
    // Must come before the loops below, which move the top entries out of the maps.
    _outputSubCateList(spend.top, spend.children);
    _outputSubCateList(income.top, income.children);
    std::vector<CategoryStat> spendList;
    std::vector<CategoryStat> incomeList;
    for (auto &[id, c] : spend.top)
        spendList.push_back(std::move(c));
    for (auto &[id, c] : income.top)
        incomeList.push_back(std::move(c));
    // Fees, interest, reimbursement income and refunds are not in the category maps. They follow
    // the ordinary categories as typed entries, and one without a positive amount is not added.
    addSpecialTypeCategoryStat(
        spendList, kFeeCode, S::fee(), QStringLiteral("cate_special_fee.png"), true, totals.transferFee);
    addSpecialTypeCategoryStat(spendList, kInterestSpendCode, S::zhaiwu_lixi_outcome(),
        QStringLiteral("ic_debt_manage_out.svg"), true, s.interestSpend);
    addSpecialTypeCategoryStat(incomeList, kInterestIncomeCode, S::zhaiwu_lixi_income(),
        QStringLiteral("ic_debt_manage_in.svg"), false, s.interestIncome);
    addSpecialTypeCategoryStat(incomeList, kBaoxiaoIncomeCode, S::baoxiao_income(),
        QStringLiteral("cate_special_bx.png"), true, totals.baoxiaoIncome);
    addSpecialTypeCategoryStat(spendList, kRefundSpendCode, S::refund_spend_title(),
        QStringLiteral("cate_special_refund.png"), true, totals.refundSpend);
    addSpecialTypeCategoryStat(incomeList, kRefundIncomeCode, S::refund_income_title(),
        QStringLiteral("cate_special_refund.png"), true, totals.refundIncome);
    result.spendCategoryStats = std::move(spendList);
    result.incomeCategoryStats = std::move(incomeList);

    if (!s.keepMembers)
        return result;
    std::vector<MemberStat> memberList;
    memberList.reserve(s.members.size());
    for (auto &[id, m] : s.members) {
        // The name is settled once per user here: the last bill's, else the account's own name for
        // the signed-in user, else "None".
        m.userName = memberName(id, s.memberNames[id]);
        memberList.push_back(std::move(m));
    }
    result.memberStats = std::move(memberList);
    return result;
}
