#pragma once

#include "core/presenter/presenter.h"
#include "core/savingplan/saving_detail_view.h"

#include <QList>

#include <utility>

// The logic of the saving-plan detail page: it reads a plan and its
// deposits from the local tables, merges them with the plan's schedule,
// cancels deposits and deletes plans through the server.
//
// Loads carry a request counter: only the newest load reaches the view. A
// cancellation or deletion is a write that outlives the page: once the
// server accepted it, the local tables follow and the lists are told, page
// or no page; nothing local changes when the server refuses.
class SavingDetailPresenterImpl : public Presenter {
public:
    explicit SavingDetailPresenterImpl(SavingDetailView *view = nullptr, QObject *parent = nullptr);

    void setView(SavingDetailView *view) { _view = view; }

    // `loadPlan`: read the plan again by its id first (kept when no row is
    // found). `depositRefresh`: after a deposit, show the level reached once.
    QCoro::Task<> loadData(SavingPlan plan, bool depositRefresh = false, bool loadPlan = false);

    // The plan's records with the planned deposits no record covers, oldest
    // first. A record covers every planned deposit of its day (its month, on
    // month-based lists) with the same amount at two decimals.
    static QList<SavingTransaction> getAllScheduledTransactions(
        const SavingPlan &plan, QList<SavingTransaction> records);
    // The key a record and a planned deposit share when one covers the other:
    // the local date as yyyyMMdd (yyyyMM when not daily) and the amount as it
    // prints at two decimals (the fixed-decimals rule of every amount shown).
    using MatchKey = std::pair<int, double>;
    static MatchKey matchKey(const SavingTransaction &entry, bool daily);

    // True when the server took it and the local tables followed.
    QCoro::Task<bool> cancelDeposit(SavingTransaction record);
    QCoro::Task<bool> deletePlan(QString planId, bool deleteBills);

    // The pause between a deposit's load and its level alert.
    static constexpr int alertDelayMs = 500;

private:
    QCoro::Task<> showLevelAlert(SavingPlan plan);
    bool current(int serial) const { return serial == _serial; }

    SavingDetailView *_view;
    int _serial = 0;
};
