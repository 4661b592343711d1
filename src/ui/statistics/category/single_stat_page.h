#pragma once

#include "core/statistics/single_stat_chart_rules.h"
#include "core/statistics/single_stat_filter.h"
#include "core/statistics/single_stat_providers.h"
#include "ui/base/base_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QListView;
class QScrollArea;
class QVBoxLayout;
class BillBatchListHook;
class BillBatchRowsProxy;
class BillListModel;
class CategoryDateFilterPanel;
class DVAppBarAction;
class DVTappable;
class FilterDimLayer;

// The bills of one category (with its sub-categories), tag, tag group,
// account or book member over the period of categoryDateProvider: the
// month strip, the totals header, the time bars, the category shares, the
// tag pie of a group, then the grouped bills with multi-select. The app bar
// and a loading state show from the start; a failed first read shows an
// error with a way back.
class SingleStatPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    enum class State { Loading, Failed, Shown };

    explicit SingleStatPage(SingleStatFilter filter, QWidget *parent = nullptr);
    ~SingleStatPage() override;

    const SingleStatFilter &filter() const { return _filter; }
    State state() const { return _state; }
    const DateFilter &showDateFilter() const { return _showDateFilter; }
    // The list on screen (narrowed by related tags on a tag page), or null.
    const BillListModel *shownModel() const;
    const QList<Bill> &allBills() const { return _allBills; }
    const QList<Tag> &billTags() const { return _billTags; }
    bool showFilterPanel() const { return _showFilterPanel; }
    CategoryDateFilterPanel *datePanel() const { return _panel; }
    FilterDimLayer *scrim() const { return _scrim; }
    QWidget *statBlock() const { return _statBlock; }
    QWidget *relatedTags() const { return _relatedTags; }
    DVAppBarAction *filterAction() const { return _filterAction; }
    QListView *listView() const { return _list; }
    int ratioShowType() const { return _ratioShowType; }
    int loads() const { return *_loads; }

    void _refreshData();
    void toggleFilterPanel();
    void toggleRelatedTag(const QString &tagId);

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    // Esc closes the open date panel first, then the page.
    void keyPressEvent(QKeyEvent *) override;

private:
    QCoro::Task<> load();
    void apply(SingleStatLoad result);
    void rebuildAppBar();
    void rebuildContent();
    QWidget *buildStatLayout();
    QWidget *buildTagFilterChips();
    void showFailure(const QString &message);
    void layoutBody();
    void _animatePanels();
    void fitList();

    SingleStatFilter _filter;
    SingleStatProviders::Lease _lease;
    State _state = State::Loading;
    DateFilter _showDateFilter;
    bool _showFilterPanel = false;
    QList<Bill> _allBills;
    QList<Tag> _billTags;
    int _ratioShowType = 0;
    int _barShowType = 0;
    std::shared_ptr<int> _loads = std::make_shared<int>(0);
    std::optional<SingleStatBarChart> _previousBars;
    bool _tagStat = false;
    bool _byMonth = false;

    BillListModel *_model = nullptr; // every loaded bill
    BillListModel *_narrowed = nullptr; // the related-tag choice, on a tag page
    BillBatchRowsProxy *_proxy = nullptr;
    BillBatchListHook *_hook = nullptr;

    QVBoxLayout *_frame = nullptr;
    QWidget *_appBar = nullptr;
    DVAppBarAction *_filterAction = nullptr;
    QWidget *_body = nullptr;
    QWidget *_status = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_rows = nullptr;
    QWidget *_statBlock = nullptr;
    QWidget *_relatedTags = nullptr;
    QWidget *_empty = nullptr;
    QListView *_list = nullptr;
    QWidget *_strip = nullptr;
    FilterDimLayer *_scrim = nullptr;
    CategoryDateFilterPanel *_panel = nullptr;
};

// "SingleStatPage" with one of {category}, {bill} (its category), {tag},
// {tagGroup}, {assetId} or {asset}, {member}.
void registerSingleStatRoutes();
