#pragma once

#include "core/home_page/home_budget_figures.h"

#include <QColor>
#include <QWidget>

// Each budget's spending beside its amount: one group of two rods per
// budget, the whole-book budget first. A touch picks a group, darkens its
// rods and shows its figures.
class BudgetCategoryCompareChartBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit BudgetCategoryCompareChartBarWidget(
        HomeBudgetFigures::CompareData data, QWidget *parent = nullptr);

    int touchedIndex() const { return _touched; }
    // A touch at x (-1 when no group is there); true when the index changed.
    bool touchAt(double x);
    QString tooltipText() const;
    QRectF plotRect() const;
    double groupCentre(int index) const;
    const HomeBudgetFigures::CompareData &data() const { return _data; }
    QSize sizeHint() const override { return { 400, 220 }; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    double axisMax() const;
    double axisMin() const;

    HomeBudgetFigures::CompareData _data;
    int _touched = -1;
};

// The compare chart of the shown budget set; nothing while there is none.
class BudgetCategoryCompareChart : public QWidget {
    Q_OBJECT
public:
    explicit BudgetCategoryCompareChart(QWidget *parent = nullptr);
    BudgetCategoryCompareChartBarWidget *bars() const { return _bars; }

private:
    void reload();
    BudgetCategoryCompareChartBarWidget *_bars = nullptr;
};
