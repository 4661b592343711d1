#pragma once

#include "bean/filter/base_filter.h"

#include <QList>

// Bill type codes a query is limited to; the code -1 stands for all types.
class TypesFilter : public BaseFilter<QString> {
public:
    bool singleSelect = false;
    QList<int> types; // a set kept in insertion order

    explicit TypesFilter(bool singleSelect = false)
        : singleSelect(singleSelect)
    {
    }

    // Single-select or -1 empties the set first; otherwise a -1 in it goes.
    void add(int type);
    void remove(int type) { types.removeAll(type); }
    bool contains(int type) const { return types.contains(type); }
    bool isAll() const { return types.contains(-1); }
    // Takes the other's codes (none when it is null); the flag stays.
    void copy(const TypesFilter *other);

    QString getKey() const override;
    QString getValue() const override;
};
