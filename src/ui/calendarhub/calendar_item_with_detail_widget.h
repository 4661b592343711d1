#pragma once

#include "core/calendarhub/calendar_hub_rules.h"
#include "ui/base/dv_tappable.h"

#include <QDate>
#include <QStringList>

#include <optional>

// One day of the calendar hub: the two-digit day, then the day's spending
// and income, or the lunar day name on a day without either.
class CalendarItemWithDetailWidget : public DVTappable {
    Q_OBJECT
public:
    struct Fields {
        double cellWidth = 0;
        bool focused = false;
        QDate day;
        double spend = 0; // the day group's totals, 0 without a group
        double income = 0;
        CalendarHubRules::Pos pos;
        int rows = 5;
        std::optional<QString> lunar;
    };
    explicit CalendarItemWithDetailWidget(Fields fields, QWidget *parent = nullptr);

    const Fields &fields() const { return _f; }
    // The three lines as shown (empty lines pad to three).
    QStringList lines() const;
    // The gaps around the card: 2 towards neighbours, 4 at the grid's edges.
    QMargins spacing() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Fields _f;
};
