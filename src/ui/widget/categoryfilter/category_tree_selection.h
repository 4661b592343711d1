#pragma once

#include <QList>
#include <QtGlobal>

enum class CategoryGroupSelectionState { unchecked = 0, indeterminate = 1, checked = 2 };

// The chosen category ids of a filter. Parents and children are plain ids:
// only the group operations tie them together.
class CategoryTreeSelection {
public:
    CategoryTreeSelection() = default;
    explicit CategoryTreeSelection(const QList<qint64> &ids);

    bool contains(qint64 id) const { return _selected.contains(id); }
    void toggle(qint64 id);
    void setSelected(const QList<qint64> &ids, bool selected);
    int selectedChildCount(const QList<qint64> &childIds) const;
    // False for no ids.
    bool areAllSelected(const QList<qint64> &ids) const;
    CategoryGroupSelectionState groupState(qint64 parentId, const QList<qint64> &childIds) const;
    // A checked group is cleared whole; any other is chosen whole.
    void toggleGroup(qint64 parentId, const QList<qint64> &childIds);
    // In the order the ids were chosen.
    const QList<qint64> &selectedIds() const { return _selected; }
    void clear() { _selected.clear(); }

private:
    void add(qint64 id);

    QList<qint64> _selected;
};
