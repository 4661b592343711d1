#pragma once

#include "bean/bank.h"
#include "core/presenter/presenter.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

// The bank chooser's loads: the banks of one bank type ("coin", or the empty
// text for ordinary banks), and a search over every bank. The sheet owns
// one: its requests die with the sheet. Failures come back as results (the
// table's already logged).
class BankListLoader : public Presenter {
public:
    static constexpr qint64 kRefreshLimitMs = 43200000;
    static constexpr int kSearchDebounceMs = 200;
    static QString refreshKey() { return QStringLiteral("time_last_refresh_banks6"); }

    explicit BankListLoader(QObject *parent = nullptr)
        : Presenter(parent)
    {
    }

    // With `filter`, only the banks of `bankType`.
    static QList<Bank> convertList(const QList<Bank> &list, const QString &bankType, bool filter);
    QCoro::Task<Result<QList<Bank>>> loadFromDB(QString bankType);
    static bool needRefresh();
    // Every bank of the server's list is stored, the ones of `bankType`
    // returned; a server or table failure keeps the old table and its
    // refresh time.
    QCoro::Task<Result<QList<Bank>>> loadFromAPI(QString bankType);
    // Banks of any type whose names contain the text.
    QCoro::Task<Result<QList<Bank>>> search(QString text);
};
