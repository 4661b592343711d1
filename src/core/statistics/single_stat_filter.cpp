/*
 * Wraps one category, tag, tag group, asset or book member in a filter and reads the bills that
 * belong to it from the local database. The load turns the period into a time range, picks the
 * query by the filter's kind and returns the bills together with the period and the grouping flags
 * the list needs. A read that throws comes back as a failure value. The other helpers work on
 * bills already in memory: they collect tags, narrow bills by tag and put tags in order.
 */
#include "core/statistics/single_stat_filter.h"

#include "bean/book_config.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"

#include <exception>

SingleStatFilter SingleStatFilter::ofCategory(const Category &category)
{
    SingleStatFilter f;
    f._f = CategoryFilter::newSingle(category);
    return f;
}

SingleStatFilter SingleStatFilter::ofTag(const Tag &tag)
{
    SingleStatFilter f;
    f._f = TagsFilter::newSingle(tag);
    return f;
}

SingleStatFilter SingleStatFilter::ofTagGroup(const TagGroup &group)
{
    SingleStatFilter f;
    f._f = TagGroupFilter(group);
    return f;
}

SingleStatFilter SingleStatFilter::ofAsset(const Asset &asset)
{
    SingleStatFilter f;
    f._f = AssetsFilter(true, asset);
    return f;
}

SingleStatFilter SingleStatFilter::ofMember(const BookMember &member)
{
    SingleStatFilter f;
    f._f = member;
    return f;
}

SingleStatFilter::Kind SingleStatFilter::kind() const
{
    // The numbers are positions in the declaration of _f, so a change to the order of its
    // alternatives must be matched here. Index 0, the monostate of a default-built filter, ends in
    // the default branch.
    switch (_f.index()) {
    case 1:
        return Kind::Category;
    case 2:
        return Kind::Tag;
    case 3:
        return Kind::TagGroup;
    case 4:
        return Kind::Asset;
    case 5:
        return Kind::Member;
    default:
        return Kind::None;
    }
}

// Each accessor gives null unless its alternative is held, so at most one branch applies. When the
// selection is missing, the title ends with the dash.
QString SingleStatFilter::title() const
{
    const QString dash = QStringLiteral("-");
    if (const auto *t = tag())
        return S::tag_stat_title() + dash + (t->hasFilter() ? t->getSingle().name : QString());
    if (const auto *g = tagGroup())
        return S::tag_group_stat_title() + dash + g->group.name.value_or(QString());
    if (const auto *c = category()) {
        const auto single = c->getSingle();
        return S::category() + dash + (single ? single->name.value_or(QString()) : QString());
    }
    if (const auto *a = asset()) {
        const auto single = a->getSingle();
        return S::asset__stat_title() + dash + (single ? single->name : QString());
    }
    if (const auto *m = member())
        return S::book_member_stat_title() + dash + m->name.value_or(QString());
    return QString();
}

QSet<QString> SingleStatRules::groupTagIds(const TagGroup &group)
{
    QSet<QString> ids;
    if (group.tags)
        for (const Tag &t : *group.tags)
            ids.insert(t.id);
    return ids;
}

// The arguments are taken by value and so live in the coroutine frame: the pointers that
// filter.tag() and the like return stay valid across each co_await.
QCoro::Task<Result<SingleStatLoad>> SingleStatRules::load(
    SingleStatFilter filter, DateFilter date, std::optional<BookConfig> config)
{
    const auto range = BookConfig::getTimeRangeByDateFilter(date, config);
    const QString userId = BillDao::loginUserId();
    SingleStatLoad out;
    out.date = date;
    out.byMonth = groupsByMonth(date);
    try {
        switch (filter.kind()) {
        case SingleStatFilter::Kind::Tag:
            // The two ends of the range go to listByTag in the reverse of the order used for
            // assets and members, so a call can't be copied between branches unchanged.
            out.bills = co_await BillDao().listByTag(userId, filter.tag()->getTagIds(), range[1], range[0]);
            break;
        case SingleStatFilter::Kind::TagGroup: {
            // Set before the check for tags, so an empty group still yields a load marked for tag
            // statistics.
            out.tagStat = true;
            // A group without tags has no bills: an empty id set would
            // lift the tag condition and list every bill of the user.
            const QSet<QString> ids = groupTagIds(filter.tagGroup()->group);
            if (!ids.isEmpty())
                out.bills = co_await BillDao().listByTag(userId, ids, range[1], range[0]);
            break;
        }
        case SingleStatFilter::Kind::Category: {
            const auto single = filter.category()->getSingle();
            // Without a selected category the load succeeds with no bills; it isn't a failure.
            if (single) {
                const auto r = BookConfig::getTimeRangeByDateFilter(date, config);
                // The category's own user id takes precedence over the logged-in user, and a
                // category without an id is looked up as -1.
                out.bills = co_await BillDao().listByCategory(single->userid.value_or(userId), single->bookId,
                    single->id.value_or(-1), BillTimeRange { r[0], r[1] }, true, std::nullopt,
                    [](const Bill &b) { return b.needCategory(); });
            }
            break;
        }
        case SingleStatFilter::Kind::Asset: {
            const auto single = filter.asset()->getSingle();
            if (single)
                out.bills = co_await BillDao().listByAsset(userId, single->assetId, range[0], range[1]);
            break;
        }
        case SingleStatFilter::Kind::Member: {
            const BookMember member = *filter.member();
            ListByTimeOptions options;
            options.memberId = member.id;
            // The search is limited to the one book the member belongs to.
            const QList<qint64> books { member.bookId };
            out.bills = co_await BillDao().listByTime(userId, books, { range[0], range[1] }, options);
            break;
        }
        case SingleStatFilter::Kind::None:
            break;
        }
    } catch (const std::exception &e) {
        loge(QStringLiteral("单项统计读取账单失败"), QString::fromUtf8(e.what()));
        co_return Failure { Failure::Kind::Table, std::nullopt, QString::fromUtf8(e.what()) };
    }
    co_return out;
}

QString SingleStatRules::dateSubtitle(const DateFilter &date)
{
    if (date.isYearFilter() || date.isMonthFilter())
        return QString();
    if (date.start && date.end)
        return date.start->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("~")
            + date.end->toString(QStringLiteral("yyyy-MM-dd"));
    return S::all_date();
}

// A missing tag list and an empty one both give nullopt, so callers have a single form of "no
// tags" to handle.
std::optional<QStringList> SingleStatRules::tagIdsOf(const Bill &bill)
{
    if (!bill.tagList || bill.tagList->isEmpty())
        return std::nullopt;
    QStringList ids;
    for (const Tag &t : *bill.tagList)
        ids << t.id;
    return ids;
}

QList<Tag> SingleStatRules::extractTagsFromBills(const QList<Bill> &bills)
{
    QList<Tag> out;
    // Maps a tag id to its position in the result. Bills tagged [A, B] and then [A, C] give A, B,
    // C, with A being the object from the second bill.
    QHash<QString, qsizetype> at;
    for (const Bill &b : bills) {
        if (!b.tagList)
            continue;
        for (const Tag &t : *b.tagList) {
            const auto it = at.constFind(t.id);
            if (it != at.constEnd()) {
                out[*it] = t; // a later object of the same id keeps the place
                continue;
            }
            at.insert(t.id, out.size());
            out << t;
        }
    }
    return out;
}

QList<Bill> SingleStatRules::applyAdditionalTagFilter(const QList<Bill> &bills, const QSet<QString> &ids)
{
    // No chosen tags means no narrowing, so the bills come back unchanged.
    if (ids.isEmpty())
        return bills;
    QList<Bill> out;
    for (const Bill &b : bills)
        if (TagsFilter::matchTags(tagIdsOf(b), ids, TagMatchMode::all))
            out << b;
    return out;
}

// A stable split: both halves keep their incoming order. With page tag b, the tags a, b, c become
// b, a, c.
QList<Tag> SingleStatRules::orderRelatedTags(const QList<Tag> &tags, const TagsFilter &page)
{
    const QSet<QString> own = page.getTagIds();
    QList<Tag> first;
    QList<Tag> rest;
    for (const Tag &t : tags)
        (own.contains(t.id) ? first : rest) << t;
    return first + rest;
}
