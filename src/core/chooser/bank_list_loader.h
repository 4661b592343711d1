#pragma once

#include "bean/bank.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// The bank chooser's loads: the banks of one bank type ("coin", or the empty
// text for ordinary banks), and a search over every bank.
class BankListLoader {
public:
    static constexpr qint64 kRefreshLimitMs = 43200000;
    static constexpr int kSearchDebounceMs = 200;
    static QString refreshKey() { return QStringLiteral("time_last_refresh_banks6"); }

    // With `filter`, only the banks of `bankType`.
    static QList<Bank> convertList(const QList<Bank> &list, const QString &bankType, bool filter);
    static QCoro::Task<std::optional<QList<Bank>>> loadFromDB(QString bankType);
    static bool needRefresh();
    // Every bank of the server's list is stored, the ones of `bankType`
    // returned; none on a server or table failure (the old table and its
    // refresh time stay).
    static QCoro::Task<std::optional<QList<Bank>>> loadFromAPI(QString bankType);
    // Banks of any type whose names contain the text; none on a failure.
    static QCoro::Task<std::optional<QList<Bank>>> search(QString text);
};
