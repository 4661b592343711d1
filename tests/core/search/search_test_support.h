#pragma once

#include "bean/book.h"
#include "common/records/bill.h"
#include "common/records/category.h"

#include <QList>

// Builders the search tests share.
namespace search_test {

// The ids of bills, in their order.
inline QList<qint64> idsOf(const QList<Bill> &bills)
{
    QList<qint64> ids;
    for (const Bill &b : bills)
        ids << b.id;
    return ids;
}

// A book or a category that carries only its id, as the criteria hold them.
inline Book bookWithId(qint64 id)
{
    Book b;
    b.bookId = id;
    return b;
}

inline Category categoryWithId(qint64 id)
{
    Category c;
    c.id = id;
    return c;
}

} // namespace search_test
