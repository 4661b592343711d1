#pragma once

#include "bean/billlist/abs_bill_group.h"

#include <QDate>

// The five kinds of group header. Collapse keys keep year, month and day
// apart with "_", so 2024-1-12 and 2024-11-2 never share a key.

// One local day.
class BillGroupDay : public AbsBillGroup {
public:
    BillGroupDay(qint64 time, bool showYear)
        : time(time)
        , showYear(showYear)
    {
    }

    qint64 time; // the time of the group's first bill
    bool showYear;

    // Worked out on every call: "today" moves.
    QString getTitle() override;
    QString buildCollapseKey() const override;
};

// One local month.
class BillGroupMonth : public AbsBillGroup {
public:
    BillGroupMonth(qint64 time, std::optional<QString> currency)
        : AbsBillGroup(std::move(currency))
        , time(time)
    {
    }

    qint64 time; // the time of the group's first bill
    std::optional<QString> title;

    QString getTitle() override;
    // Carries the day of the first bill too, so a newer first bill of the
    // same month gives the month a new key.
    QString buildCollapseKey() const override;
};

// One statement cycle of a credit card, from its first to its last day.
class BillGroupCredit : public AbsBillGroup {
public:
    BillGroupCredit(QDate start, QDate end, std::optional<QString> currency)
        : AbsBillGroup(std::move(currency))
        , start(start)
        , end(end)
    {
    }

    QDate start;
    QDate end;
    std::optional<QString> title;
    std::optional<QString> dateRange;

    // Named after the month of its statement.
    QString getTitle() override;
    QString buildCollapseKey() const override;
    // Inflow and outflow of the card.
    QString getTotal() override;
    QString getDateRange();
    double inflow() const;
    double outflow() const;
};

// All bills of a debt or loan account.
class BillGroupDebt : public AbsBillGroup {
public:
    QString getTitle() override;
    QString buildCollapseKey() const override;
};

// The one group of a single-group list.
class BillGroupSingle : public AbsBillGroup {
public:
    QString getTitle() override;
    QString buildCollapseKey() const override;
};

// "2024_3_5": the local date of a time with its parts kept apart.
QString billDayKey(const QDate &date);
QString billDayKey(qint64 time);
