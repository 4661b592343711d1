#pragma once

#include "bean/billlist/time_range_statistics.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class DVPieChart;
class SwitchButton;

// The card with the share of each top-level category in the period's spend
// or income. The owner keeps the side and passes it back in.
class CategoryPieChartWrapper : public QWidget {
    Q_OBJECT
public:
    CategoryPieChartWrapper(bool showSwitch, int type, TimeRangeStatistics statistics,
        std::function<void(int)> onTypeChanged, QWidget *parent = nullptr);

    // The ring of `stats` for `type` (0 spend, 1 income); other screens use
    // it too. `chartRatio` none or not above 0: the window's chart ratio.
    static QWidget *buildCategoryPieChart(QWidget *context, const std::vector<CategoryStat> &stats, int type,
        double total, std::optional<double> chartRatio = std::nullopt, int colorIndex = 0,
        bool withTotal = false);

    int type() const { return _type; }
    DVPieChart *chart() const { return _chart; }
    SwitchButton *typeSwitch() const { return _switch; }

private:
    int _type;
    DVPieChart *_chart = nullptr;
    SwitchButton *_switch = nullptr;
};

// Keeps a chart at a width-to-height ratio.
class StatChartRatioBox : public QWidget {
    Q_OBJECT
public:
    StatChartRatioBox(QWidget *child, double ratio, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    double ratio() const { return _ratio; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *_child;
    double _ratio;
};
