#pragma once

#include "bean/bill.h"
#include "database/bill_query.h"

#include <QList>
#include <QString>
#include <functional>

class SqlConnection;

// The bills of the books in the range, newest first, in slices of a few
// thousand, as BillDao::listByTime gives them with their categories and
// sub-bills but only with the fields figures read (id, book, time, pack id,
// type, status, money, category, extra, user, user name, images); no slice is
// kept. False when a row needs the whole reader's conversions (what `each`
// saw is then to be dropped).
bool forEachBillFiguresSlice(SqlConnection &c, const QString &userId, const QList<qint64> &bookIds,
    BillTimeRange range, const std::function<void(const QList<Bill> &)> &each);
