#pragma once

#include "core/search/search_presenter_impl.h"
#include "ui/base/base_state.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

class BillBatchListHook;
class BillBatchRowsProxy;
class BillListModel;
class BillListStatSummaryWidget;
class DateFilterPanel;
class MoreFilterPanel;
class QLabel;
class QListView;
class SearchFilterButton;
class SearchWidgetInList;
class TextEditingController;
class ActivityIndicator;
class EmptyListHintWidget;
class DVTappable;
class FilterDimLayer;
class SearchListHeadDelegate;
class SearchListHeadProxy;

// The bill search: filter entries (date, more filters, books), the search
// field, a summary card and the results by month. Every change of a
// criterion runs a new local search; only the latest search's result is
// shown, and only while its keyword is still the field's text.
class SearchPage : public QWidget, public BaseState, public SearchView {
    Q_OBJECT
public:
    static constexpr int kFirstSearchDelayMs = 250;

    explicit SearchPage(QWidget *parent = nullptr);
    ~SearchPage() override;

    void onGetListFromLocal(QString keyword, SearchResult result) override;
    void onMoreFromLocal(QString keyword, SearchResult more) override;
    void onSearchFailed(QString keyword, QString message) override;
    bool takesTotalsLater() const override { return true; }
    void onTotalsFromLocal(QString keyword, BillListFigures totals) override;
    void onMonthsFromLocal(QString keyword, QHash<QDate, StatSet> months) override;

    // Runs a search with the current criteria and the field's trimmed text;
    // `keepShown`: as many rows as are shown now (a reload after a change).
    void loadFromLocal(bool keepShown = false);
    // Reads the next rows of the search, when it has more.
    void loadMore();
    bool hasMore() const { return _presenter->hasMore(); }
    // The figures of the whole result, whatever part of it is shown.
    const BillListFigures &totals() const { return _totals; }
    // The rows are shown and the whole result's totals are being read.
    bool totalsPending() const { return _totalsPending; }
    const SearchCriteria &criteria() const { return _criteria; }
    // The rows shown have months whose figures are being read.
    bool monthsPending() const { return !_monthsPending.isEmpty() && _failure.isEmpty(); }
    // The rows, their months' figures or the whole result's totals are being read.
    bool isLoading() const { return _isLoading || _totalsPending || monthsPending(); }
    bool rowsLoading() const { return _isLoading; }
    QList<Bill> shownBills() const;
    BillListModel *model() const { return _model; }
    SearchPresenterImpl *presenter() const { return _presenter; }
    DateFilterPanel *datePanel() const { return _datePanel; }
    QListView *resultList() const { return _list; }
    QWidget *listHead() const { return _head; }
    MoreFilterPanel *morePanel() const { return _morePanel; }
    // The toggles of the filter row and the search mode.
    void toggleDateFilter();
    void toggleMoreFilter();
    void closePanels();
    void setExactSearch(bool exact);
    void flipSort();
    // What the book chooser's Confirm does with the chosen books; false (and
    // a toast) for an empty choice.
    bool confirmBooks(const QList<Book> &books);
    void openBillImageGallery();

protected:
    EventMap initEventBus() override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc closes an open drop-down first, then the page.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void placeOverlays();
    void animatePanels();
    void chooseBook();
    void chooseSearchMode();
    QString keywordText() const;
    void onRowClicked(const QModelIndex &index);
    // Puts the whole months' figures into the month headers of the rows shown.
    void applyMonthStats();
    // The next rows once the list is scrolled close to its end.
    void maybeLoadMore();
    // The batch panel's select all: the whole result, read to its end first.
    void selectWholeResult(bool toggles);
    void finishSelectAll();

    SearchCriteria _criteria;
    SearchPresenterImpl *_presenter = nullptr;
    bool _isLoading = true;
    // Select all waits for the rest of the result.
    bool _selectAllPending = false;
    bool _showDate = false;
    bool _showMore = false;
    bool _showBook = false;
    bool _fieldFocusedOnce = false;
    QString _failure;
    BillListFigures _totals;
    bool _totalsPending = false;
    QHash<QDate, StatSet> _monthStats;
    QSet<QDate> _monthsPending;

    QWidget *_filterRow = nullptr;
    QLabel *_batchNotice = nullptr;
    SearchFilterButton *_dateButton = nullptr;
    SearchFilterButton *_moreButton = nullptr;
    SearchFilterButton *_bookButton = nullptr;
    TextEditingController *_keyword = nullptr;
    SearchWidgetInList *_search = nullptr;
    DVTappable *_modeButton = nullptr;
    BillListStatSummaryWidget *_summary = nullptr;
    QListView *_list = nullptr;
    QWidget *_head = nullptr; // the field and the summary, the list's first row
    SearchListHeadProxy *_headProxy = nullptr;
    SearchListHeadDelegate *_headDelegate = nullptr;
    QWidget *_listBox = nullptr;
    BillListModel *_model = nullptr;
    BillBatchRowsProxy *_proxy = nullptr;
    BillBatchListHook *_hook = nullptr;
    ActivityIndicator *_spinner = nullptr;
    EmptyListHintWidget *_empty = nullptr;
    QLabel *_failureLabel = nullptr;
    FilterDimLayer *_dim = nullptr;
    DateFilterPanel *_datePanel = nullptr;
    MoreFilterPanel *_morePanel = nullptr;
};
