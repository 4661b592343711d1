#pragma once

#include "common/records/bill.h"
#include "widgetkit/widget_kit_helper.h"

#include <functional>

// The widgets' figures read from the local database: the current book's
// bills grouped by day, its budgets and the signed-in user's credit cards.
class DatabaseWidgetDataSource : public WidgetDataSource {
public:
    struct Hooks {
        // The month on the home page; none or {-1, -1}: the current month.
        std::function<std::pair<int, int>()> shownMonth {};
        // The budget figures of a month; the book's whole-book budget from
        // the budget table when not given.
        std::function<QCoro::Task<WidgetBudgetFigures>(int year, int month)> loadBudget {};
    };

    DatabaseWidgetDataSource() = default;
    explicit DatabaseWidgetDataSource(Hooks hooks)
        : _hooks(std::move(hooks))
    {
    }

    std::pair<int, int> checkMonth() override;
    QString bookRange() override;
    QCoro::Task<WidgetPeriodFigures> loadPeriod(int year, int month) override;
    std::optional<std::pair<int, int>> previousPeriod(int year, int month) override;
    QCoro::Task<QList<WidgetDay>> loadDays(qint64 fromSec, qint64 toSec) override;
    QCoro::Task<WidgetDay> loadToday() override;
    QCoro::Task<WidgetBudgetFigures> loadBudget() override;
    QCoro::Task<QList<WidgetGraceCard>> loadGracePeriods() override;
    std::optional<Json> account() override;
    int dayCount() override;

    // Day groups of bills as the grouped lists total them.
    static QList<WidgetDay> dayGroups(const QList<Bill> &bills, bool newestFirst, double *outcome = nullptr,
        double *income = nullptr, double *balance = nullptr);

private:
    Hooks _hooks;
};
