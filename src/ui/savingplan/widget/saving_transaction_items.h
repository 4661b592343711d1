#pragma once

#include "bean/saving_plan.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// One entry of a plan (a deposit made, or one its rule still plans) as a
// row of the list of flexible and random plans. The detail page's view
// paints these from its model; there is no widget per entry.
class SavingTransactionListItemWidget {
public:
    // "¥100.00": two decimals with the plan's currency sign.
    static QString title(const SavingPlan &plan, const SavingTransaction &entry);
    // Full date, or year and month for monthly fixed plans.
    static QString dateText(const SavingPlan &plan, const SavingTransaction &entry);
    static std::optional<QString> remark(const SavingTransaction &entry);
    // The row's height with the gap below it.
    static double height(const SavingTransaction &entry);
    static void paint(
        QPainter &p, const QRectF &row, const SavingPlan &plan, const SavingTransaction &entry, bool current);
};

// One entry as a cell of the grid of plans with a schedule: the amount over
// the date, tinted in the plan colour once recorded.
class SavingTransactionGridItemWidget {
public:
    struct Look {
        QColor background, amount, date;
        bool check = false;
    };
    static QString amountText(const SavingTransaction &entry);
    static QString dateText(const SavingPlan &plan, const SavingTransaction &entry);
    // `color`: the plan colour, none for the default.
    static Look lookOf(const SavingTransaction &entry, std::optional<QColor> color);
    static void paint(QPainter &p, const QRectF &cell, const SavingPlan &plan, const SavingTransaction &entry,
        std::optional<QColor> color, bool current);
};

// The check circle of the record items: filled in `color` with a tick, or
// only outlined.
void paintSavingCheck(QPainter &p, const QRectF &box, const QColor &color, bool filled, const QColor &tick);
// The keyboard's current entry: the kit's focus ring around it.
void paintSavingCurrentRing(QPainter &p, const QRectF &box);
