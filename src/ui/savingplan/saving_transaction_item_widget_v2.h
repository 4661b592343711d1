#pragma once

#include "bean/saving_plan.h"
#include "ui/base/dv_tappable.h"

#include <QImage>

#include <functional>

// One scheduled or recorded deposit of a plan: amount, remark mark, date and
// a check circle in the plan colour once it is recorded.
class SavingTransactionItemWidgetV2 : public DVTappable {
public:
    SavingTransactionItemWidgetV2(SavingPlan plan, SavingTransaction transaction,
        std::function<void()> onTap = {}, QWidget *parent = nullptr);

    QString amountText() const;
    QString dateText() const;
    bool showsRemarkIcon() const;
    QSize sizeHint() const override;

    // The cell's content in `box`, for views that paint their cells.
    static void paint(QPainter &p, const QRectF &box, const SavingPlan &plan, const SavingTransaction &t);
    static QString dateOf(const SavingPlan &plan, const SavingTransaction &t);
    static bool remarkOf(const SavingTransaction &t);

    // The checked circle: a disc in `color` with a tick in `mark`.
    static QImage checkedCircle(QSize pixels, QColor color, QColor mark);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SavingPlan _plan;
    SavingTransaction _t;
};
