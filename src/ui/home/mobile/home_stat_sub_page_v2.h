#pragma once

#include "bean/billlist/time_range_statistics.h"
#include "bean/filter/date_filter.h"
#include "core/home_page/home_stat_tab_rules.h"
#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_filter_working_copy.h"
#include "core/statistics/stat_presenter.h"
#include "ui/base/base_state.h"
#include "ui/statistics/page/stat_top_items_widget.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class TimeChartV2;
class YearChartWrapper;
class QVBoxLayout;
class QHBoxLayout;

// The statistics tab of the narrow home, and the page the bill tab pushes
// when the tab bar has no such tab (with a back button). It shows what the
// shared statistics presenter gives for the shared statistics filters, and
// opens the bill lists behind its rows.
class HomeStatSubPageV2 : public QWidget, public BaseState, public StatView {
    Q_OBJECT
public:
    HomeStatSubPageV2(std::optional<DateFilter> dateFilter, bool showBack, QWidget *parent = nullptr);
    ~HomeStatSubPageV2() override;

    void _refresh();
    void onGetData(TimeRangeStatistics statistics) override;
    // The narrow filter page's choice.
    void onGetFilter(StatFilterChoice choice);
    void _onClickCateStatLayout(const CategoryStat &stat, int index);
    void _showBillListByCategory(const CategoryStat &stat);
    // The pie card's type switch.
    void switchType(int type);

    const TimeRangeStatistics &statistics() const { return *_statistics; }
    int cateType() const { return _cateType; }
    bool showMoM() const { return _showMoM; }
    bool showBack() const { return _showBack; }
    bool narrow() const { return _narrow; }
    const QList<HomeStatTabRules::Row> &shownRows() const { return _rows; }
    // The row widgets in the order of shownRows.
    const QList<QWidget *> &rowWidgets() const { return _rowWidgets; }
    QScrollArea *scrollArea() const { return _scroll; }
    QWidget *appBar() const { return _appBar; }
    QWidget *sidePanel() const { return _side; }
    StatTopItemsWidget *topItems() const { return _topItems; }
    int resultCount() const { return _results; }
    StatPresenterImpl &presenter() { return _presenter; }

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuildList();
    void rebuildAppBar();
    void relayoutContent();
    QWidget *makeRow(const HomeStatTabRules::Row &row);
    void openDateSheet(DateFilter period);
    void openMemberSheet(const MemberStat &member, int billType);
    void openTypeSheet(int billType, const QString &title);
    void onBookSwitch();

    StatFilterProviders::Lease _lease;
    StatPresenterImpl _presenter;
    std::shared_ptr<TimeRangeStatistics> _statistics;
    std::optional<DateFilter> _dateFilter;
    bool _showBack;
    int _cateType = 0;
    bool _showMoM = true;
    bool _narrow = true;
    bool _started = false;
    int _results = 0;
    QList<HomeStatTabRules::Row> _rows;
    QList<QWidget *> _rowWidgets;
    QPointer<StatTopItemsWidget> _topItems;
    QPointer<TimeChartV2> _timeChart;
    QPointer<YearChartWrapper> _yearChart;
    // The kept cards the current rows show.
    QList<QWidget *> _reused;

    QWidget *_appBarSlot = nullptr;
    QWidget *_appBar = nullptr;
    QWidget *_content = nullptr;
    QHBoxLayout *_contentRow = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_columnLayout = nullptr;
    QWidget *_side = nullptr;
};
