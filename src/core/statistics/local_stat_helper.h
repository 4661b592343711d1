#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/book_config.h"
#include "bean/filter/categories_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tags_filter.h"
#include "common/records/bill.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <variant>

class BookFilter;
class BookMemberFilter;

// One entry of the filter list handed to LocalStatHelper::stat. The two
// change-notifier filters are read before the first suspension, so the
// caller's objects only need to live until the call returns its task.
using StatFilterArg = std::variant<std::monostate, DateFilter, const BookFilter *, const BookMemberFilter *,
    CurrencyFilter, TagsFilter>;

// Turns the bills of one period into a TimeRangeStatistics: totals, one
// entry per day, month or year plus an average, the category trees with the
// special rows and the figures per bill user. Holds no state: one instance
// per load.
class LocalStatHelper {
public:
    // Special rows: code of the row's category.
    static constexpr int kFeeCode = 10021;
    static constexpr int kInterestSpendCode = -10024;
    static constexpr int kInterestIncomeCode = -20024;
    static constexpr int kBaoxiaoIncomeCode = 20022;
    static constexpr int kRefundSpendCode = 10023;
    static constexpr int kRefundIncomeCode = 20023;

    QCoro::Task<TimeRangeStatistics> stat(
        QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter);
    // What the page compares the shown period with: stat's totals, category
    // trees, currencies and count, without the time groups and members.
    QCoro::Task<TimeRangeStatistics> statForComparison(
        QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter);
    // The bills stat counts, as a list: the same books, members, tags,
    // categories and currency over the same book range, newest first.
    QCoro::Task<QList<Bill>> billsOf(
        QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter);

    // The books' shared range configuration and their count stand for the
    // book filter (more than one book means the bills get sorted here).
    QCoro::Task<TimeRangeStatistics> processStat(QList<Bill> bills, int bookCount,
        std::optional<BookConfig> bookConfig, QString currency, DateFilter dateFilter);
    QCoro::Task<TimeRangeStatistics> processStat(
        QList<Bill> bills, const BookFilter *bookFilter, QString currency, DateFilter dateFilter);

    // Top-level statistics by category id, and child statistics by parent id
    // then child id. Ordered maps keep the output stable.
    using CateMap = std::map<qint64, CategoryStat>;
    using ChildMaps = std::map<qint64, CateMap>;
    using MemberMap = std::map<QString, MemberStat>;

    static void addSpecialTypeCategoryStat(std::vector<CategoryStat> &list, int code, const QString &title,
        const QString &iconFile, bool spend, double amount);
    static std::optional<StatSet> getAverageStatSet(const StatSet &totals, qint64 n);
    static Category _buildEmptyParentCategory(qint64 parentId, int billType);
    static void _outputSubCateList(CateMap &top, const ChildMaps &children);
    static void _onAddMemberStat(MemberMap &members, const StatSet &contribution, const QString &userId,
        const std::optional<QString> &userName);
    // Local calendar days from start's date to end's date, both included; 0
    // when end is before start.
    static qint64 _calendarDayCount(qint64 start, qint64 end);

    // Grouping of a period's entries.
    enum class Grouping { none, day, month, year };
    static Grouping groupingOf(const DateFilter &dateFilter, const std::array<qint64, 2> &range);

    // One walk over a period's bills in list order: what processStat adds
    // per bill. It needs no main-thread object, so it runs where the bills
    // are read; the texts are made by finish, on the main thread.
    class Accumulator {
    public:
        // Without `members`, no member figures are kept.
        Accumulator(Grouping grouping, std::optional<QString> currency, bool members = true);
        ~Accumulator();
        Accumulator(Accumulator &&) noexcept;
        Accumulator &operator=(Accumulator &&) noexcept;

        // Adds a bill. When its category's parent has not been read yet,
        // returns the parent's id: the caller reads it and ends the bill
        // with addParent before the next one.
        std::optional<qint64> add(const Bill &bill);
        // The same for a bill whose figures are its type and amount alone
        // (no extra but tags and links, no images), without working them out.
        std::optional<qint64> addPlain(const Bill &bill);
        void addParent(const Bill &bill, std::optional<Category> parent);
        qsizetype count() const;
        TimeRangeStatistics finish(const std::array<qint64, 2> &range);

    private:
        struct State;
        std::unique_ptr<State> _s;
        // Opens the time group of a bill at `time` when it starts a new one.
        void openGroup(qint64 time);
        // `part`: the bill's figures; none for a plain bill.
        std::optional<qint64> addWith(const Bill &bill, const StatSet *part);
    };

private:
    QCoro::Task<TimeRangeStatistics> statOf(
        QList<StatFilterArg> filters, std::optional<CategoriesFilter> categoriesFilter, bool whole);

    // Parents read from the category table during this load, by side.
    struct Side {
        CateMap top;
        ChildMaps children;
    };
    // The walk without suspension; false when the parent must be read first.
    static bool _processCateStatNow(const Bill &bill, Side &side, double amount);
    static CategoryStat &_processSingleCateStat(const Bill &bill, CateMap &map, double amount);
};
