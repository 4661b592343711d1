#pragma once

#include "common/records/bill.h"

#include <QList>

#include <type_traits>

// A bill of `user` in `book`, made, last changed and dated at `time`.
inline Bill billAt(
    qint64 id, const QString &user, qint64 book, int type, double money, qint64 time, int status)
{
    Bill b;
    b.id = id;
    b.userid = user;
    b.bookId = book;
    b.type = type;
    b.time = b.createtime = b.updatetime = time;
    b.money = money;
    b.status = status;
    return b;
}

// A bill as a list row shows it: type, amount, time and an optional remark.
inline Bill rowBill(qint64 id, int type, double money, qint64 time, const QString &remark = {})
{
    Bill b;
    b.id = id;
    b.type = type;
    b.money = money;
    b.time = time;
    if (!remark.isEmpty())
        b.remark = remark;
    return b;
}

// A bill entered in one currency and booked in another (and the base).
inline CurrencyExtra currencies(const QString &src, double srcValue, const QString &target,
    double targetValue, const QString &base, double baseValue)
{
    return CurrencyExtra { .srcSymbol = src,
        .targetSymbol = target,
        .baseSymbol = base,
        .srcValue = srcValue,
        .targetValue = targetValue,
        .baseValue = baseValue };
}

// One value a bill row of a list model, top down; group rows are passed over.
template<typename Model, typename Value> auto billRowValues(const Model *m, Value value)
{
    QList<std::decay_t<decltype(value(*m->rowAt(0).bill))>> out;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->rowAt(r).bill)
            out << value(*m->rowAt(r).bill);
    return out;
}
