#pragma once

#include "core/home_page/weekly_chart_geometry.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QPainter;

// Paints the weekly chart from finished numbers: zero line, weekday names
// and the bars with their labels.
struct DVChartPainter {
    std::vector<WeeklyChartRow> rows;
    QStringList weekNames;
    double progress = 1.0;
    QColor spend;
    QColor income;

    void paint(QPainter &p, QSizeF size) const;
    QColor colorFor(const QString &type, double value) const;
};

// The bar chart of the weekly card, with the empty picture when no day
// has an amount.
class DVWeeklyChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit DVWeeklyChartWidget(std::shared_ptr<const WeeklyEntryData> data, QWidget *parent = nullptr);
    WeeklyChartLayout layoutNow() const;
    bool showsEmptyPicture() const { return layoutNow().empty; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DVChartPainter painter() const;
    std::shared_ptr<const WeeklyEntryData> _data;
};
