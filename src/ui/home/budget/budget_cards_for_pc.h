#pragma once

#include "ui/base/dv_tappable.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

// One figure of a budget card: a colour marker and label over the value.
struct SubBudgetItem {
    QColor marker;
    QString label;
    QString value;
};

// A budget card of the desktop panel: title, bar and a row of figures in
// a bordered card; a tap runs the card's action.
class BudgetCardForPC : public DVTappable {
    Q_OBJECT
public:
    BudgetCardForPC(QString title, double progress, QColor bar, QList<SubBudgetItem> items,
        const QString &identifier, std::function<void()> onTap, QWidget *parent = nullptr);

    double progress() const { return _progress; }
    QColor barColor() const { return _bar; }
    const QList<SubBudgetItem> &items() const { return _items; }
    QSize sizeHint() const override { return { 300, 120 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _title;
    double _progress;
    QColor _bar;
    QList<SubBudgetItem> _items;
};

// The whole budget: used, left or exceeded, and the total.
// Titled with the book whose budget it is.
BudgetCardForPC *buildBudgetTotalForPC(
    double limit, double used, const std::optional<QString> &bookName, std::function<void()> onTap);
// Today's budget: what is left of today's share, and the daily share.
BudgetCardForPC *buildBudgetTodayForPC(double todayLeft, double dailyBudget, std::function<void()> onTap);
