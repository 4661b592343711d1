#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "core/statistics/stat_summary_rules.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class DVTappable;
class ShareCardEntryWidget;
class StatTopItemsCellWidget;

// The summary card at the top of the statistics list: the title, the grid of
// metric cells, the fold toggle from five cells on and the yearly share
// entry. Its statistics change only through `refresh`.
class StatTopItemsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatTopItemsWidget(TimeRangeStatistics statistics, QWidget *parent = nullptr);

    void refresh(TimeRangeStatistics statistics);
    void toggleExpand();

    const TimeRangeStatistics &statistics() const { return _statistics; }
    bool collapsed() const { return _collapsed; }
    const QList<SummaryCell> &cells() const { return _cells; }
    QList<StatTopItemsCellWidget *> cellWidgets() const { return _cellWidgets; }
    int columns() const { return _columns; }
    DVTappable *toggle() const { return _toggle; }
    ShareCardEntryWidget *shareEntry() const { return _share; }

    // What a tap on that cell does (the widget calls it too).
    void onCell(const SummaryCell &cell);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    void fitCells();

    TimeRangeStatistics _statistics;
    bool _collapsed = false;
    QList<SummaryCell> _cells;
    QList<StatTopItemsCellWidget *> _cellWidgets;
    int _columns = 2;
    double _ratio = 0;
    QWidget *_gridBox = nullptr;
    QGridLayout *_grid = nullptr;
    DVTappable *_toggle = nullptr;
    QWidget *_gap = nullptr;
    ShareCardEntryWidget *_share = nullptr;
};
