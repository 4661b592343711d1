#pragma once

#include "assetrecord/assettrend/asset_trend_presenter.h"
#include "ui/base/base_state.h"

#include <QWidget>

class AssetValueChartWidget;
class BalanceSheetListModel;
class QLabel;
class QListView;
class DVButtonV2;

// The chart series of the trend: 1 total assets, 2 net assets, 3 total debt.
double assetTrendValue(const BalanceSheet &sheet, int mode);
// The date bar's label of a custom range (its months joined by " ~ "); none
// keeps the bar's own label.
std::optional<QString> assetTrendBarTitle(const DateFilter &filter);

// Assets, liabilities and net assets month by month over a date range: the
// chart card, the notice about debts without an end date, and one card per
// month, newest first.
class AssetTrendPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit AssetTrendPage(
        std::shared_ptr<BalanceSheet> sheet = nullptr, bool autoLoad = true, QWidget *parent = nullptr);
    ~AssetTrendPage() override;

    // Nothing while asset records are off; the set-up first while they were
    // never set up; else the page.
    static void start(QWidget *context, std::shared_ptr<BalanceSheet> sheet);

    AssetTrendPresenter *presenter() const { return _presenter; }
    int mode() const { return _mode; }
    void setMode(int mode);
    // A period from the date bar or the drawer: shown and loaded at once.
    void setDateFilter(const DateFilter &filter);
    void openFilterDrawer();
    QWidget *dateBar() const { return _dateBar; }
    QWidget *filterAction() const { return _filterAction; }
    AssetValueChartWidget *chart() const { return _chart; }
    bool noticeShown() const;

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void rebuildDateBar();
    void showNoticeTips();

    AssetTrendPresenter *_presenter;
    int _mode = 2;
    AssetValueChartWidget *_chart = nullptr;
    QLabel *_status = nullptr;
    QWidget *_dateBarHolder = nullptr;
    QWidget *_dateBar = nullptr;
    QWidget *_filterHolder = nullptr;
    QWidget *_filterAction = nullptr;
    DateFilter _shownFilter;
    bool _dateBarStale = false;
    QWidget *_notice = nullptr;
    QListView *_list = nullptr;
    BalanceSheetListModel *_model = nullptr;
    QList<DVButtonV2 *> _modeButtons;
};
