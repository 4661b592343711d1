#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Expense and income of one day.
struct WidgetDay {
    QDate date;
    double outcome = 0.0;
    double income = 0.0;
};

// The current book's bills of one period, grouped by day.
struct WidgetPeriodFigures {
    double outcome = 0.0;
    double income = 0.0;
    double balance = 0.0;
    int billCount = 0;
    QList<WidgetDay> days; // the day groups, only days with bills
    QDate rangeStart; // first and last day of the period under the
    QDate rangeEnd; // book's configuration
};

struct WidgetBudgetFigures {
    int year = 0;
    int month = 0;
    bool hasFullBudget = false;
    double total = 0.0;
    double used = 0.0;
    qint64 periodEndSec = 0; // last second of the budget period
};

// A credit card whose grace period is shown.
struct WidgetGraceCard {
    qint64 id = 0;
    QString name;
    QString icon;
    int statein = 0;
    int stateDate = 0;
    QString payDate;
};

// What the widgets show, gathered from the database and the home page by
// their owners.
class WidgetDataSource {
public:
    virtual ~WidgetDataSource() = default;
    // The month shown on the home page (year or month below 1: none).
    virtual std::pair<int, int> checkMonth() = 0;
    virtual QString bookRange() = 0;
    virtual QCoro::Task<WidgetPeriodFigures> loadPeriod(int year, int month) = 0;
    virtual std::optional<std::pair<int, int>> previousPeriod(int year, int month) = 0;
    // Day groups of the bills between the two times, oldest first.
    virtual QCoro::Task<QList<WidgetDay>> loadDays(qint64 fromSec, qint64 toSec) = 0;
    virtual QCoro::Task<WidgetDay> loadToday() = 0;
    virtual QCoro::Task<WidgetBudgetFigures> loadBudget() = 0;
    // The grace-period list in its order, switched-off cards left out.
    virtual QCoro::Task<QList<WidgetGraceCard>> loadGracePeriods() = 0;
    // The signed-in user's record, none when nobody is signed in.
    virtual std::optional<Json> account() = 0;
    virtual int dayCount() = 0;
};

// Gathers the current book's figures into one document for the home-screen
// widgets. Where the platform has no widgets (this desktop) it returns at
// once, reading nothing and calling nothing.
class WidgetKitHelper {
public:
    static QCoro::Task<> refreshWidgetKit();
    static void setDataSource(std::shared_ptr<WidgetDataSource> source);

    // The document itself, for the platforms that draw it.
    static QCoro::Task<Json> buildDocument(std::shared_ptr<WidgetDataSource> source);
    static QCoro::Task<Json> loadLatestXDaysData(std::shared_ptr<WidgetDataSource> source);

    // Percent change against the previous period: 100 when that was 0.
    static double increase(double current, double previous);
    // Every day of the range, with zeros where there were no bills.
    static Json dayList(const WidgetPeriodFigures &period);
    static Json budgetObject(const WidgetBudgetFigures &budget);
    static Json dayObject(const WidgetDay &day);
    static Json graceCardObject(const WidgetGraceCard &card);

    // Short amount text: "1.50K", "2M", "12".
    static QString beautyValue(double v);

    static constexpr qint64 kLatestDaysSec = 604800;
};

inline QString beautyValue(double v)
{
    return WidgetKitHelper::beautyValue(v);
}
