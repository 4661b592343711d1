#pragma once

#include "core/home_page/weekly_entry_data.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// Where the weekly chart's pieces go on a canvas of a given size, worked
// out from finished rows: the zero line, the weekday names and each bar
// with its label.
struct WeeklyChartLayout {
    double maximum = 0;
    double minimum = 0;
    bool empty = true;
    double bottomBand = 20;
    double chartHeight = 0; // C
    double zeroY = 0; // Z
    double barWidth = 10;
    double labelTop = 0; // top of the weekday names
    QStringList xLabels; // one per slot

    struct Bar {
        QRectF rect;
        QString type; // its colour: "spend", "income", "balance" or another type
        double value = 0;
        bool roundTop = true; // rounded corners at the top (else at the bottom)
    };
    struct Label {
        QString text;
        QString type;
        double value = 0;
        double centreX = 0;
        // Bottom of the text for labels above a bar, top for labels below.
        double y = 0;
        bool below = false;
    };
    std::vector<Bar> bars;
    std::vector<Label> labels;
};

namespace WeeklyChartGeometry {
// `weekNames` are the seven names Monday first.
WeeklyChartLayout layout(const std::vector<WeeklyChartRow> &rows, const QStringList &weekNames, double width,
    double height, double progress = 1.0);
// "1.23K", "2.50M", "0.00": 2 decimals, no currency sign.
QString valueText(double value);
} // namespace WeeklyChartGeometry
