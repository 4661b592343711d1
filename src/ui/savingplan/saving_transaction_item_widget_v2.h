#pragma once

#include "bean/saving_plan.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

// One scheduled or recorded deposit of a plan: amount, remark mark, date and
// a check circle in the plan colour once it is recorded; painted into the
// cells of the plan's entry list.
class SavingTransactionItemWidgetV2 {
public:
    // The cell's content in `box`.
    static void paint(QPainter &p, const QRectF &box, const SavingPlan &plan, const SavingTransaction &t);
    static QString dateOf(const SavingPlan &plan, const SavingTransaction &t);
    static bool remarkOf(const SavingTransaction &t);

    // The checked circle: a disc in `color` with a tick in `mark`.
    static QImage checkedCircle(QSize pixels, QColor color, QColor mark);
};
