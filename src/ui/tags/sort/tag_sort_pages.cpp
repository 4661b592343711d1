/*
 * Fills two reorder pages, one for the tags of a group and one for the groups, with rows from a
 * presenter, and sends the reordered ids back through that presenter. Loading and saving are
 * coroutines, so a page can be destroyed while one of them waits.
 */
#include "ui/tags/sort/tag_sort_pages.h"
#include "bean/tag_color.h"

#include "core/tags/tag_edit_presenter.h"
#include "generated/l10n/s.h"

#include <QPointer>

TagSortPage::TagSortPage(std::optional<QString> groupId, bool inSheet, QWidget *parent)
    : RowsSortPage(S::tag_sort_title(), QStringLiteral("tag_sort"), inSheet, parent)
    , _groupId(std::move(groupId))
    , _presenter(new TagEditPresenter(this))
{
    // Started here, where the presenter is set and virtual calls reach this class; neither holds
    // inside the base constructor.
    startLoading();
}

QCoro::Task<std::optional<QList<SortRow>>> TagSortPage::loadRows()
{
    QPointer self = this;
    Result<QList<Tag>> tags = co_await _presenter->tagsOfGroup(_groupId);
    // The page may be gone after the wait, so `self` is tested before going on. A failed load
    // gives nullopt too, while an empty group gives an empty list.
    if (!self || !tags)
        co_return std::nullopt;
    QList<SortRow> rows;
    for (Tag t : tags.value()) {
        SortRow row;
        row.id = t.id;
        row.name = t.name;
        row.color = tagColor(t);
        rows << row;
    }
    co_return rows;
}

QCoro::Task<bool> TagSortPage::saveRows(QStringList ids)
{
    Done done = co_await _presenter->reorderTags(ids);
    co_return done.ok();
}

TagGroupSortPage::TagGroupSortPage(bool inSheet, QWidget *parent)
    : RowsSortPage(S::tag_group_sort_title(), QStringLiteral("tag_group_sort"), inSheet, parent)
    , _presenter(new TagEditPresenter(this))
{
    startLoading();
}

QCoro::Task<std::optional<QList<SortRow>>> TagGroupSortPage::loadRows()
{
    QPointer self = this;
    Result<QList<TagGroup>> groups = co_await _presenter->groups();
    if (!self || !groups)
        co_return std::nullopt;
    QList<SortRow> rows;
    for (const TagGroup &g : groups.value()) {
        SortRow row;
        row.id = g.id;
        row.name = g.name.value_or(QString());
        rows << row;
    }
    co_return rows;
}

QCoro::Task<bool> TagGroupSortPage::saveRows(QStringList ids)
{
    Done done = co_await _presenter->reorderGroups(ids);
    co_return done.ok();
}
