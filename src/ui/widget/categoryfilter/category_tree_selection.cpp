/*
 * Holds the chosen ids as one flat list without duplicates, in the order they were chosen. Group
 * states are worked out from that list on demand, and toggling a group reads its state before
 * writing parent and children together.
 */
#include "ui/widget/categoryfilter/category_tree_selection.h"

CategoryTreeSelection::CategoryTreeSelection(const QList<qint64> &ids)
{
    for (qint64 id : ids)
        add(id);
}

void CategoryTreeSelection::add(qint64 id)
{
    if (!_selected.contains(id))
        _selected.append(id);
}

void CategoryTreeSelection::toggle(qint64 id)
{
    if (!_selected.removeOne(id))
        _selected.append(id);
}

void CategoryTreeSelection::setSelected(const QList<qint64> &ids, bool selected)
{
    for (qint64 id : ids) {
        if (selected)
            add(id);
        else
            _selected.removeAll(id);
    }
}

int CategoryTreeSelection::selectedChildCount(const QList<qint64> &childIds) const
{
    int n = 0;
    for (qint64 id : childIds)
        n += contains(id) ? 1 : 0;
    return n;
}

bool CategoryTreeSelection::areAllSelected(const QList<qint64> &ids) const
{
    return !ids.isEmpty() && selectedChildCount(ids) == ids.size();
}

CategoryGroupSelectionState CategoryTreeSelection::groupState(
    qint64 parentId, const QList<qint64> &childIds) const
{
    const bool parent = contains(parentId);
    // Childless groups need their own test because areAllSelected() is false for an empty list.
    if (parent && (childIds.isEmpty() || areAllSelected(childIds)))
        return CategoryGroupSelectionState::checked;
    // Children alone never make a group checked: with 3 of 3 children chosen but not the parent,
    // it stays indeterminate.
    if (parent || selectedChildCount(childIds) > 0)
        return CategoryGroupSelectionState::indeterminate;
    return CategoryGroupSelectionState::unchecked;
}

void CategoryTreeSelection::toggleGroup(qint64 parentId, const QList<qint64> &childIds)
{
    const bool clear = groupState(parentId, childIds) == CategoryGroupSelectionState::checked;
    QList<qint64> all { parentId };
    all += childIds;
    setSelected(all, !clear);
}
