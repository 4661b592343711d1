#pragma once

#include "bean/filter/date_filter.h"

#include <QString>

#include <optional>

// Where the displayed period's bill list is scrolled to: the row at the top
// of the view (a bill or a day group; none for the top of the list) and how
// far the view's top lies below that row's top. The wide and the narrow
// home keep it here rather than in their list widgets, which a change of
// layout rebuilds, so the list that replaces them opens at the same place.
// It belongs to one book and period; another book or period opens at the
// top.
class HomeListAnchor {
public:
    struct Value {
        qint64 bookId = -1;
        QString period; // key and value of the period
        QString rowKey; // empty: the top of the list
        int offset = 0;
        bool operator==(const Value &) const = default;
    };

    static HomeListAnchor &instance();
    static void resetForTest() { instance()._value.reset(); }

    static QString periodKey(const DateFilter &period);
    static QString billRowKey(qint64 billId) { return QStringLiteral("b:") + QString::number(billId); }
    static QString groupRowKey(qint64 groupTime) { return QStringLiteral("g:") + QString::number(groupTime); }

    void set(qint64 bookId, const DateFilter &period, QString rowKey, int offset);
    // The place kept for this book and period, if any.
    std::optional<Value> placeFor(qint64 bookId, const DateFilter &period) const;
    const std::optional<Value> &value() const { return _value; }

private:
    std::optional<Value> _value;
};
