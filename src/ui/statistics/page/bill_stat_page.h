#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/filter/date_filter.h"
#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_filter_working_copy.h"
#include "core/statistics/stat_presenter.h"
#include "ui/base/base_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QLabel;
class BillStatCurrencyActionButton;
class BillStatFilterList;
class StatTopItemsWidget;
class DVTappable;

// The full statistics screen: for the period and filters of the statistics
// providers, the summary grid, the period chart, the member and category
// pies, the ranking, the period table and a link to every bill, in one
// scrolling column; the filter list stands beside it on wide windows.
class BillStatPage : public QWidget, public BaseState, public StatView {
    Q_OBJECT
public:
    explicit BillStatPage(std::optional<DateFilter> dateFilter = std::nullopt, QWidget *parent = nullptr);
    ~BillStatPage() override;

    void onGetData(TimeRangeStatistics statistics) override;
    // A choice of the narrow filter page.
    void onGetFilter(const StatFilterChoice &choice);

    const TimeRangeStatistics &statistics() const { return _statistics; }
    int statType() const { return _statType; }
    bool showMoM() const { return _showMoM; }
    bool narrow() const { return _narrow; }
    StatTopItemsWidget *topItems() const { return _topItems; }
    // Whether the figures of the period under the title have not arrived yet.
    bool loading() const;
    QVBoxLayout *rows() const { return _rows; }
    BillStatFilterList *sideFilters() const { return _side; }

    void _refresh();
    // Sets the side shown by the category pie and the ranking.
    void setStatType(int type);
    void onTimeRow(const std::shared_ptr<TimeGroupStat> &stat);
    void _onClickCateStatLayout(const CategoryStat &stat, int rank);
    void _showBillListByCategory(const CategoryStat &stat);

    static bool isNarrowLayout(QSizeF window);

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void buildFrame();
    void rebuildRows();
    void applyLoading();
    QWidget *buildAppBar();

    StatFilterProviders::Lease _lease;
    std::unique_ptr<StatPresenterImpl> _presenter;
    TimeRangeStatistics _statistics;
    int _statType = 0;
    bool _showMoM = true;
    bool _narrow = false;
    std::optional<DateFilter> _initial;
    // The period of the last refresh asked for, and of the figures shown.
    std::optional<DateFilter> _requestedPeriod;
    std::optional<DateFilter> _shownPeriod;

    QVBoxLayout *_frame = nullptr;
    QWidget *_appBar = nullptr;
    QWidget *_body = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_rows = nullptr;
    StatTopItemsWidget *_topItems = nullptr;
    QLabel *_hint = nullptr;
    QWidget *_loadingView = nullptr;
    BillStatFilterList *_side = nullptr;
    QPointer<BillStatCurrencyActionButton> _currency;
    QList<QWidget *> _dynamic;
};

// The statistics page by name: "BillStatPage" {dateFilter} or the app
// link's {filter, year, month}.
void registerBillStatPageRoutes();
