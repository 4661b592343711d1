#pragma once

#include "bean/book_config.h"
#include "bean/book_member.h"
#include "bean/filter/assets_filter.h"
#include "bean/filter/category_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tag_group_filter.h"
#include "bean/filter/tags_filter.h"
#include "common/records/bill.h"
#include "core/presenter/result.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

// The one thing a single statistics page examines: a category with its
// sub-categories, a tag, a tag group, an account or a book member.
class SingleStatFilter {
public:
    enum class Kind { None, Category, Tag, TagGroup, Asset, Member };

    SingleStatFilter() = default;
    static SingleStatFilter ofCategory(const Category &category);
    static SingleStatFilter ofTag(const Tag &tag);
    static SingleStatFilter ofTagGroup(const TagGroup &group);
    static SingleStatFilter ofAsset(const Asset &asset);
    static SingleStatFilter ofMember(const BookMember &member);

    Kind kind() const;
    const CategoryFilter *category() const { return std::get_if<CategoryFilter>(&_f); }
    const TagsFilter *tag() const { return std::get_if<TagsFilter>(&_f); }
    const TagGroupFilter *tagGroup() const { return std::get_if<TagGroupFilter>(&_f); }
    const AssetsFilter *asset() const { return std::get_if<AssetsFilter>(&_f); }
    const BookMember *member() const { return std::get_if<BookMember>(&_f); }

    // "Category-Food" and the like; the name is empty when the selection is missing.
    QString title() const;

private:
    std::variant<std::monostate, CategoryFilter, TagsFilter, TagGroupFilter, AssetsFilter, BookMember> _f;
};
Q_DECLARE_METATYPE(SingleStatFilter)

// The bills a single statistics page shows, with the period they were read for.
struct SingleStatLoad {
    QList<Bill> bills;
    DateFilter date;
    bool byMonth = false; // groups by month (else by day)
    bool tagStat = false; // the list keeps tag statistics
};

class SingleStatRules {
public:
    // Reads the filter's bills of the period D from the local database; a
    // book configuration C makes a single month start on its day.
    static QCoro::Task<Result<SingleStatLoad>> load(
        SingleStatFilter filter, DateFilter date, std::optional<BookConfig> config);
    // The ids of a tag group's tags; empty when it has none.
    static QSet<QString> groupTagIds(const TagGroup &group);
    // Month groups unless the period is a single month.
    static bool groupsByMonth(const DateFilter &date) { return !date.isMonthFilter(); }

    // A date range or all time.
    static bool isCustomFilter(const DateFilter &date)
    {
        return !date.isYearFilter() && !date.isMonthFilter();
    }
    // The line under the title: "2024-01-01~2024-02-01", "All date", or empty.
    static QString dateSubtitle(const DateFilter &date);

    // Every tag the bills carry, in order of first appearance.
    static QList<Tag> extractTagsFromBills(const QList<Bill> &bills);
    // Bills carrying every tag of `ids`; all bills when it is empty.
    static QList<Bill> applyAdditionalTagFilter(const QList<Bill> &bills, const QSet<QString> &ids);
    // The related-tag card's order: the page's tag first, then the rest.
    static QList<Tag> orderRelatedTags(const QList<Tag> &tags, const TagsFilter &page);
    static std::optional<QStringList> tagIdsOf(const Bill &bill);
};
