/*
 * Builds the bill search page and keeps it in step with one set of criteria. A filter, keyword or
 * sort change goes through loadFromLocal, which hands a copy of the criteria to the presenter;
 * answers come back through the FromLocal callbacks and onSearchFailed, which drop what belongs to
 * another keyword. The callbacks store rows, totals and month figures, and rebuild derives the
 * look of the child widgets from that state without starting a search. More rows are read near the
 * end of the list, or to the very end for a select all. Panels, dim layer and state hints lie
 * outside the layout and are placed by placeOverlays.
 */
#include "ui/search/search_page.h"

#include "ui/base/scroll_keys.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/common/sort/sort_time_icon.h"

#include "bean/billlist/range_bill_list_month.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "core/search/bill_image_gallery_data.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/search/bill_list_stat_summary_widget.h"
#include "ui/search/date_filter_panel.h"
#include "ui/search/filter_dim_layer.h"
#include "ui/search/filter_option_button.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_list_head.h"
#include "ui/sync/sync_ing_action_button.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSearchSide = 12;

// The search mode control at the end of the field: a filter-list glyph.
class SearchModeButton : public DVTappable {
public:
    using DVTappable::DVTappable;
    // A plain field, so setting it does not repaint; rebuild calls update() after changing it.
    bool exact = false;
    QSize sizeHint() const override { return { 28, 28 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(
            themeColor(exact ? ColorRole::Secondary : ColorRole::Hint), 1.8, Qt::SolidLine, Qt::RoundCap));
        // Centres a 16 by 12 glyph. At the hinted 28 by 28 this gives x = 6 and y = 8, so the
        // lines lie at heights 8, 14 and 20 with lengths 16, 10 and 4, all centred on x = 14.
        const double x = (width() - 16) / 2.0, y = (height() - 12) / 2.0;
        p.drawLine(QPointF(x, y), QPointF(x + 16, y));
        p.drawLine(QPointF(x + 3, y + 6), QPointF(x + 13, y + 6));
        p.drawLine(QPointF(x + 6, y + 12), QPointF(x + 10, y + 12));
    }
};

// Lets the user edit a copy of the page's books in a sheet and searches again only if the choice
// was confirmed. The page is held by a QPointer because it can be destroyed while the coroutine is
// suspended.
QCoro::Task<> searchBookChooser(QPointer<SearchPage> page)
{
    if (!page)
        co_return;
    // The choice, the sheet pointer and the result flag are shared between the button closures and
    // this coroutine. Since the choice is a copy, closing the sheet without Confirm leaves the
    // page's books as they were.
    auto working = std::make_shared<QList<Book>>(page->criteria().books);
    auto sheet = std::make_shared<QPointer<ChooseBookSheetV2>>();
    auto changed = std::make_shared<bool>(false);
    QSet<qint64> ids;
    for (const Book &b : *working)
        ids.insert(b.bookId);
    std::function<QWidget *()> builder = [page, working, sheet, changed, ids]() -> QWidget * {
        ChooseBookSheetOptions o;
        o.title = S::title_choose_book();
        o.singleChoice = false;
        o.selectedBookIds = ids;
        // A tap toggles by bookId: with books 1 and 2 chosen, tapping 2 leaves 1, and tapping 2
        // again appends it. The choice may become empty here; confirmBooks is what rejects that.
        o.onSelect = [working](const Book &b) {
            for (int i = 0; i < working->size(); ++i)
                if (working->at(i).bookId == b.bookId) {
                    working->removeAt(i);
                    return;
                }
            working->append(b);
        };
        ActionItem all;
        all.text = S::common_select_all();
        all.semanticsIdentifier = QStringLiteral("search_book_select_all");
        // Replaces the working choice with the list the sheet returns, so that Confirm, which
        // reads only the working choice, sees the same books.
        all.onTap = [working, sheet] {
            if (*sheet)
                *working = (*sheet)->selectAll();
        };
        ActionItem confirm;
        confirm.text = S::common_confirm();
        confirm.semanticsIdentifier = QStringLiteral("search_book_confirm");
        // A refused choice returns before the flag is set and before the pop, so the sheet stays
        // open for another try.
        confirm.onTap = [page, working, sheet, changed] {
            if (!page || !page->confirmBooks(*working))
                return;
            *changed = true;
            if (*sheet)
                if (Navigator *nav = Navigator::of(*sheet))
                    nav->pop();
        };
        o.actions = QList<ActionItem> { all, confirm };
        auto *w = new ChooseBookSheetV2(o);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("search_choose_book_sheet");
    co_await showSheetV2(page, std::move(builder), std::move(options));
    // The page may have gone during the wait, so it is checked again before use.
    if (!page)
        co_return;
    // Done whether or not the choice was confirmed, because closePanels also resets _showBook,
    // which chooseBook set to mark the button as open.
    page->closePanels();
    if (*changed)
        page->loadFromLocal();
}

} // namespace

SearchPage::SearchPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("search_page_root"));
    setAccessibleName(QStringLiteral("search_page_root"));
    _criteria.books = { BookManager::instance().currentBook() };
    _presenter = new SearchPresenterImpl(this, this);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Made ahead of the app bar, whose options take it as their scroll area. It gets its place in
    // the layout further down, inside _listBox.
    _list = new QListView(this);
    ScrollKeys::install(_list);
    DVAppBarOptions bar;
    bar.title = S::search_title();
    bar.withDivider = false;
    bar.centerTitle = true;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    bar.actions = { new SyncIngActionButton() };
    col->addWidget(DVAppBar::build(bar, this));

    _filterRow = new QWidget(this);
    _filterRow->setObjectName(QStringLiteral("search_filter_row"));
    auto *row = new QHBoxLayout(_filterRow);
    // The one pixel left free at the bottom is where paintEvent draws the divider; without it the
    // buttons would cover the line.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    _dateButton = new SearchFilterButton(_filterRow);
    _dateButton->setObjectName(QStringLiteral("search_date_filter_button"));
    _dateButton->setOnTap([this] { toggleDateFilter(); });
    _moreButton = new SearchFilterButton(_filterRow);
    _moreButton->setObjectName(QStringLiteral("search_more_filter_button"));
    _moreButton->setOnTap([this] { toggleMoreFilter(); });
    _bookButton = new SearchFilterButton(_filterRow);
    _bookButton->setObjectName(QStringLiteral("search_book_filter_button"));
    _bookButton->setOnTap([this] { chooseBook(); });
    // Equal stretch gives the buttons equal claims on the width. When rebuild hides the book
    // button, the other two share the whole row.
    for (SearchFilterButton *b : { _dateButton, _moreButton, _bookButton }) {
        b->setMinimumHeight(40);
        row->addWidget(b, 1);
    }
    col->addWidget(_filterRow);
    _batchNotice = new QLabel(S::batch_mode_can_not_modify_filter(), this);
    _batchNotice->setObjectName(QStringLiteral("search_batch_notice"));
    _batchNotice->setAlignment(Qt::AlignCenter);
    _batchNotice->setContentsMargins(0, 12, 0, 12);
    col->addWidget(_batchNotice);

    // The field and the summary are the list's first row, so they scroll
    // away with the results.
    auto *head = new QWidget(_list->viewport());
    head->setObjectName(QStringLiteral("search_list_head"));
    head->setAutoFillBackground(false);
    _head = head;
    auto *headCol = new QVBoxLayout(head);
    headCol->setContentsMargins(0, 0, 0, 0);
    headCol->setSpacing(0);
    _keyword = new TextEditingController(QString(), this);
    auto *mode = new SearchModeButton();
    _modeButton = mode;
    _modeButton->setObjectName(QStringLiteral("search_mode_button"));
    _modeButton->setOnTap([this] { chooseSearchMode(); });
    SearchWidgetInListOptions so;
    so.hint = UserApiConfigs::isTagEnabled() ? S::search_input_hint_tags() : S::bill_search_hint();
    so.margin = QMargins(0, 12, 0, 0);
    so.controller = _keyword;
    // Each change the field reports starts a search at once. An answer to an earlier text is
    // dropped later by the keyword check in the callbacks.
    so.onChanged = [this](const QString &) { loadFromLocal(); };
    so.trailing = mode;
    so.fieldIdentifier = QStringLiteral("search_input");
    so.clearIdentifier = QStringLiteral("search_clear_button");
    _search = new SearchWidgetInList(std::move(so), head);
    // The page opens with the field focused.
    setFocusProxy(_search->field());
    headCol->addWidget(_search);
    _summary = new BillListStatSummaryWidget({}, head);
    _summary->setObjectName(QStringLiteral("search_summary"));
    headCol->addWidget(_summary);

    // Has to stay a RangeBillListMonth: applyMonthStats casts the model's list to that type
    // without a check.
    _model = new BillListModel(std::make_unique<RangeBillListMonth>(std::nullopt), this);
    BillItemOptions rows;
    rows.showDate = true;
    rows.fullDate = true;
    _model->setRowOptions(rows);
    // The rows pass from _model through _proxy and _headProxy to the view. An index from the view
    // must be mapped back in the opposite order, as onRowClicked does, before its row number means
    // anything to _model.
    _proxy = new BillBatchRowsProxy(this);
    _proxy->setSourceModel(_model);
    _headProxy = new SearchListHeadProxy(this);
    _headProxy->setSourceModel(_proxy);
    _list->setObjectName(QStringLiteral("search_result_list"));
    _list->setModel(_headProxy);
    _headDelegate = new SearchListHeadDelegate(_list);
    _headDelegate->setHead(head);
    _list->setItemDelegate(_headDelegate);
    // Must come after setModel: the index has to belong to the view's current model, and setting a
    // model drops the index widgets placed before. The view owns the head from here on.
    _list->setIndexWidget(_headProxy->headIndex(), head);
    // Installed only now because eventFilter uses the head delegate and the head proxy, which must
    // exist by then.
    _list->viewport()->installEventFilter(this);
    head->installEventFilter(this);
    _list->setFrameShape(QFrame::NoFrame);
    // With per-pixel scrolling the bar's values are pixels, which maybeLoadMore relies on when it
    // compares them with the viewport height. Per-item scrolling would count rows instead.
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // The head row has a height of its own. With uniform sizes the view would measure one row and
    // use that height for the others.
    _list->setUniformItemSizes(false);
    // No style sheet here: it would cascade into the head row's field and
    // summary and repaint them in the sheet style's colours.
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &QListView::clicked, this, &SearchPage::onRowClicked);
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
    _hook = new BillBatchListHook(_list, [this] { return shownBills(); });
    _hook->setSelectAllHandler([this](bool toggles) { selectWholeResult(toggles); });
    _listBox = new QWidget(this);
    auto *listCol = new QVBoxLayout(_listBox);
    listCol->setContentsMargins(kSearchSide, 0, kSearchSide, 12);
    listCol->addWidget(_list);
    col->addWidget(_listBox, 1);

    _spinner = new ActivityIndicator(10, {}, this);
    _spinner->setObjectName(QStringLiteral("search_loading"));
    EmptyListHintOptions eo;
    eo.title = S::no_bill_data();
    eo.isV2 = true;
    _empty = new EmptyListHintWidget(eo, this);
    _empty->setObjectName(QStringLiteral("search_empty"));
    // The hint lies over the list area, so mouse events have to pass through it to what is below.
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    _failureLabel = new QLabel(this);
    _failureLabel->setObjectName(QStringLiteral("search_failure"));
    _failureLabel->setAlignment(Qt::AlignCenter);
    _failureLabel->setWordWrap(true);

    _dim = new FilterDimLayer(this);
    _dim->setObjectName(QStringLiteral("search_dim_layer"));
    _dim->setAccessibleName(S::a11y_close_filter());
    _dim->setOnTap([this] {
        if (QWidget *f = focusWidget())
            f->clearFocus();
        closePanels();
    });

    // The callbacks capture this guarded pointer instead of the bare page, so one that runs after
    // the page is gone does nothing.
    QPointer self = this;
    DateFilterPanel::Fields df;
    // Points into _criteria itself. The handler ignores its argument and searches with whatever
    // _criteria.dateFilter holds when it runs.
    df.dateFilter = &_criteria.dateFilter;
    df.onChanged = [self](const DateFilter &) {
        if (!self)
            return;
        self->_showDate = false;
        self->rebuild();
        self->loadFromLocal();
        self->animatePanels();
    };
    _datePanel = new DateFilterPanel(
        { .semanticsIdentifier = QStringLiteral("search_date_filter_panel") }, df, this);
    MoreFilterPanel::Fields mf;
    mf.books = [self] { return self ? self->_criteria.books : QList<Book>(); };
    // The panel's values reach _criteria only here, on confirm. The flag is cleared before rebuild
    // so that the button already shows closed, and animatePanels then closes the panel itself.
    mf.onConfirm = [self](MoreFilterValues v) {
        if (!self)
            return;
        v.applyTo(self->_criteria);
        self->_showMore = false;
        self->rebuild();
        self->loadFromLocal();
        self->animatePanels();
    };
    _morePanel = new MoreFilterPanel(
        { .semanticsIdentifier = QStringLiteral("search_more_filter_panel") }, mf, _criteria, this);

    // Leaving selection mode drops a select all that still waits for rows; otherwise
    // finishSelectAll would go on reading the rest of the result for nothing.
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [this] {
        if (!billBatchProvider().state().isSelectionMode())
            _selectAllPending = false;
        rebuild();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { rebuild(); });
    initState();
    rebuild();
    // Until this first search answers, _isLoading keeps its initial true, so the page shows the
    // spinner and not the empty hint, and flipSort and loadMore do nothing.
    QTimer::singleShot(kFirstSearchDelayMs, this, [self] {
        if (self)
            self->loadFromLocal();
    });
}

SearchPage::~SearchPage()
{
    dispose();
}

EventMap SearchPage::initEventBus()
{
    QPointer self = this;
    // Bills changed elsewhere, so the search runs again with keepShown, which asks for as many
    // rows as are listed now rather than starting from a short list.
    const auto reload = [self](const QVariant &) {
        if (self)
            self->loadFromLocal(true);
    };
    return { { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload },
        { QStringLiteral("bill.add"), reload }, { QStringLiteral("bill.on_sync_success"), reload } };
}

QString SearchPage::keywordText() const
{
    // Used both for the search and for the check of its answer, so surrounding blanks do not
    // matter: an answer for "tea" is still accepted when the field reads "tea ".
    return _keyword->text().trimmed();
}

void SearchPage::loadFromLocal(bool keepShown)
{
    // Marks the search as running and clears an old failure before the request goes out. The
    // previous rows and figures stay in place until the answer replaces them.
    _isLoading = true;
    _failure.clear();
    rebuild();
    // The keyword goes into a copy, read from the field at this moment; _criteria keeps the
    // filters, the mode and the sort order.
    SearchCriteria c = _criteria;
    c.keyword = keywordText();
    // With 120 bills listed, a keepShown reload asks for 120 rows; any other search passes 0.
    const int rows = keepShown ? int(_model->list().bills().size()) : 0;
    fireAndForget(_presenter->searchFromLocal(std::move(c), rows), "search page");
}

void SearchPage::onGetListFromLocal(QString keyword, SearchResult result)
{
    if (keyword != keywordText())
        return; // the field has moved on; its own search reports later
    // A first answer replaces totals and month figures as a whole, unlike onMoreFromLocal and
    // onMonthsFromLocal, which add to what is there.
    _totals = std::move(result.totals);
    _totalsPending = result.totalsPending;
    _monthStats = std::move(result.monthStats);
    _monthsPending = std::move(result.monthsPending);
    _model->refresh(std::move(result.bills), _criteria.sortByTimeDesc);
    // Has to follow refresh, because it writes into the month groups of the list the model holds
    // now.
    applyMonthStats();
    _isLoading = false;
    rebuild();
    // A new search may have replaced the one select all was reading. The wait then carries on with
    // the new result.
    if (_selectAllPending) {
        finishSelectAll();
        return;
    }
    // A result too short to scroll gives no scroll bar change that could ask for more, so the
    // check is made here. It is posted to the event loop to let this call finish first.
    QTimer::singleShot(0, this, [this] { maybeLoadMore(); });
}

void SearchPage::onTotalsFromLocal(QString keyword, BillListFigures totals)
{
    if (keyword != keywordText())
        return;
    // Totals can arrive after the rows they sum up. Only the summary depends on them, so the model
    // is left alone.
    _totals = std::move(totals);
    _totalsPending = false;
    rebuild();
}

void SearchPage::onMonthsFromLocal(QString keyword, QHash<QDate, StatSet> months)
{
    if (keyword != keywordText())
        return;
    // Figures may come in several parts. Each month that arrives leaves the pending set, and
    // monthsPending() turns false once the set is empty.
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        _monthStats.insert(it.key(), it.value());
        _monthsPending.remove(it.key());
    }
    applyMonthStats();
    rebuild();
}

void SearchPage::onMoreFromLocal(QString keyword, SearchResult more)
{
    if (keyword != keywordText())
        return;
    // Adds the new months' figures but leaves _totals alone, since those already cover the whole
    // result and not just the rows read so far.
    for (auto it = more.monthStats.cbegin(); it != more.monthStats.cend(); ++it)
        _monthStats.insert(it.key(), it.value());
    QList<Bill> bills = _model->list().bills();
    bills.append(std::move(more.bills));
    // The model starts over on a change; the reader stays where it was.
    QScrollBar *bar = _list->verticalScrollBar();
    const int at = bar->value();
    _model->refresh(std::move(bills), _criteria.sortByTimeDesc);
    applyMonthStats();
    rebuild();
    // Lays the rows out now instead of later. The bar limits a value to its current range, so
    // restoring the position before the range covers the rows again would leave the reader further
    // up.
    _list->doItemsLayout();
    bar->setValue(at);
    if (_selectAllPending) {
        finishSelectAll();
        return;
    }
    QTimer::singleShot(0, this, [this] { maybeLoadMore(); });
}

void SearchPage::selectWholeResult(bool toggles)
{
    // With the whole result read, the hook can select or, if toggles is set, deselect by itself.
    if (!hasMore()) {
        _hook->selectAllShown(toggles);
        return;
    }
    // Rows not read yet belong to the result too: everything is read, then
    // selected. Never a toggle-off here: not all of it can be selected yet.
    _selectAllPending = true;
    fireAndForget(_presenter->loadRest(), "search page select all");
}

// Called after rows arrive while a select all waits. As long as more remain it asks for the rest
// and returns, and the next answer leads back here; the selection is made once, when nothing is
// left to read.
void SearchPage::finishSelectAll()
{
    if (hasMore()) {
        // A page the rest waited for, or a new search: read on.
        fireAndForget(_presenter->loadRest(), "search page select all");
        return;
    }
    _selectAllPending = false;
    // Selects only if the mode is still on, so a late answer cannot bring back a selection the
    // user has left.
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().selectAll(shownBills());
}

void SearchPage::loadMore()
{
    // Scrolling can call this many times in a row. It does nothing while a search's first rows are
    // due, when the result is at its end, or while another page is being read.
    if (_isLoading || !_presenter->hasMore() || _presenter->loadingMore())
        return;
    fireAndForget(_presenter->loadMore(), "search page more");
}

void SearchPage::maybeLoadMore()
{
    // With a viewport 700 high and a maximum of 5000, reading starts at value 3600, where 1400
    // remain. A list that cannot scroll has maximum and value both 0 and so passes the test too.
    const QScrollBar *bar = _list->verticalScrollBar();
    // Within two screens of the end.
    if (bar->maximum() - bar->value() <= 2 * _list->viewport()->height())
        loadMore();
}

void SearchPage::applyMonthStats()
{
    // The cast is unchecked and rests on the list type given to the model in the constructor. The
    // list is const, yet groupAt hands out groups that can be written to, and the figures go
    // straight into them.
    const auto &list = static_cast<const RangeBillListMonth &>(_model->list());
    bool changed = false;
    for (qsizetype i = 0; i < qsizetype(list.items().size()); ++i) {
        // Not each position yields a month group; those without one are skipped.
        BillGroupMonth *group = list.groupAt(i);
        if (!group)
            continue;
        const QDate month = billMonthKey(group->time);
        const bool pending = _monthsPending.contains(month);
        changed = changed || pending != group->figuresPending;
        group->figuresPending = pending;
        // A month with no figures yet keeps its old statSet, and only its pending mark is updated.
        const auto it = _monthStats.constFind(month);
        if (it == _monthStats.cend())
            continue;
        group->statSet = *it;
        // Counts as a change even if the figures are equal, as they are not compared.
        changed = true;
    }
    // The headers' texts are made when the rows are: make them again.
    if (changed)
        _model->setRowOptions(_model->rowOptions());
}

void SearchPage::onSearchFailed(QString keyword, QString message)
{
    if (keyword != keywordText())
        return;
    qWarning().noquote() << "搜索失败" << message;
    // The rows already listed stay. _monthsPending is not emptied either, but monthsPending()
    // reports false while _failure is set, so isLoading() comes to rest.
    _isLoading = false;
    _totalsPending = false;
    // Months still unread keep showing no figures.
    _failure = message;
    rebuild();
}

QList<Bill> SearchPage::shownBills() const
{
    return _model->list().bills();
}

void SearchPage::toggleDateFilter()
{
    // The two drop-downs exclude each other: opening one clears the other's flag. rebuild updates
    // the buttons and the dim layer, and animatePanels then moves the panels.
    _showDate = !_showDate;
    _showMore = false;
    rebuild();
    animatePanels();
}

void SearchPage::toggleMoreFilter()
{
    _showMore = !_showMore;
    _showDate = false;
    // Refreshed only on opening, and before the panel starts to show.
    if (_showMore)
        _morePanel->refreshSections();
    rebuild();
    animatePanels();
}

void SearchPage::closePanels()
{
    _showDate = false;
    _showMore = false;
    _showBook = false;
    rebuild();
    animatePanels();
}

void SearchPage::animatePanels()
{
    // Both panels are told their state each time, so the one that lost its flag closes in the same
    // step as the other opens.
    _datePanel->setOpen(_showDate);
    _morePanel->setOpen(_showMore);
    placeOverlays();
}

void SearchPage::setExactSearch(bool exact)
{
    // Choosing the current mode again would only repeat the same search.
    if (exact == _criteria.exactSearch)
        return;
    _criteria.exactSearch = exact;
    rebuild();
    loadFromLocal();
}

void SearchPage::flipSort()
{
    // Ignored while rows are being read. Otherwise the order is flipped and a new search run;
    // loadFromLocal's rebuild changes the icon at once, before the reordered rows arrive.
    if (_isLoading)
        return;
    _criteria.sortByTimeDesc = !_criteria.sortByTimeDesc;
    loadFromLocal();
}

bool SearchPage::confirmBooks(const QList<Book> &books)
{
    // Refuses an empty choice so that the criteria keep the books they had. On success it stores
    // the books but does not search; the caller does that, as searchBookChooser does after its
    // sheet has closed.
    if (books.isEmpty()) {
        toast(S::filter_error_choose_book());
        return false;
    }
    _criteria.books = books;
    rebuild();
    return true;
}

void SearchPage::chooseBook()
{
    _showDate = false;
    _showMore = false;
    _showBook = true;
    rebuild();
    animatePanels();
    fireAndForget(searchBookChooser(this), "search book chooser");
}

void SearchPage::chooseSearchMode()
{
    QPointer self = this;
    // Makes the tap handler for one mode. The dialog is popped first and the search started after
    // it; for the mode already set, setExactSearch returns early and the tap merely closes the
    // dialog.
    const auto choose = [self](bool exact) {
        return [self, exact] {
            if (!self)
                return;
            if (Navigator *nav = Navigator::of(self))
                nav->pop();
            self->setExactSearch(exact);
        };
    };
    QList<DVSimpleDialogOption *> options { new DVSimpleDialogOption(S::search_exact(), choose(true), true),
        new DVSimpleDialogOption(S::search_fuzzy(), choose(false), true) };
    options[0]->setObjectName(QStringLiteral("search_mode_exact"));
    options[1]->setObjectName(QStringLiteral("search_mode_fuzzy"));
    fireAndForget(showSimpleOptionDialog(this, S::common_option(), options), "search mode dialog");
}

void SearchPage::openBillImageGallery()
{
    // Takes the filters and the field's text as they are now, so the gallery covers the same
    // search as the list.
    SearchCriteria c = _criteria;
    c.keyword = keywordText();
    const BillImageGalleryArgs args = BillImageGalleryArgs::fromSearch(c);
    NamedRoutes::push(
        Routes::kBillImageGallery, { { QStringLiteral("args"), QVariant::fromValue(args) } }, this);
}

void SearchPage::onRowClicked(const QModelIndex &index)
{
    if (!index.isValid() || billBatchProvider().state().isSelectionMode())
        return;
    // Goes back through both proxies. The head row has no counterpart in the source, so its index
    // comes out invalid.
    const QModelIndex source = _proxy->mapToSource(_headProxy->mapToSource(index));
    if (!source.isValid())
        return; // the head row
    const BillListRow &row = _model->rowAt(source.row());
    // Month headers are rows too, but they have no bill to open.
    if (row.bill && !row.isGroup())
        openBillRow(this, *row.bill);
}

// Can be called at any time after construction, as it only reads the state and sets the widgets
// from it. It does not open or close the panels, so a change of _showDate or _showMore needs
// animatePanels as well.
void SearchPage::rebuild()
{
    const bool selecting = billBatchProvider().state().isSelectionMode();
    const bool signedIn = SessionContext::instance().signedIn();
    _filterRow->setVisible(!selecting);
    _batchNotice->setVisible(selecting);
    _search->setVisible(!selecting);
    _bookButton->setVisible(signedIn);

    const QString dateCaption = _criteria.dateFilter.getTitle(true);
    const bool dateApplied = !_criteria.dateFilter.isAll();
    _dateButton->setState(dateCaption, _showDate, dateApplied);
    _dateButton->setAccessibleName(
        A11ySemantics::searchFilterLabel(dateApplied, S::a11y_search_filter_date(), dateCaption));
    const bool moreApplied = search_rules::hasMoreFilterApplied(_criteria);
    _moreButton->setState(S::search_more_title(), _showMore, moreApplied);
    _moreButton->setAccessibleName(
        A11ySemantics::searchFilterLabel(moreApplied, S::a11y_search_filter_more()));
    // Three books read as the word for book followed by (3), one book shows its own name, and an
    // empty list shows the bare word. Only two or more count as an applied filter.
    const int books = int(_criteria.books.size());
    const QString bookLabel = books >= 2
        ? S::book() + QStringLiteral("(") + QString::number(books) + QStringLiteral(")")
        : (books == 1 ? _criteria.books.first().name.value_or(QString()) : S::book());
    _bookButton->setState(bookLabel, _showBook, books >= 2);
    _bookButton->setAccessibleName(
        A11ySemantics::searchFilterLabel(books >= 2, S::a11y_search_filter_book(), bookLabel));

    // The class is local to this source, so the header can hold the button only as a DVTappable.
    // The cast is right because the constructor puts nothing else there.
    auto *mode = static_cast<SearchModeButton *>(_modeButton);
    mode->exact = _criteria.exactSearch;
    mode->setAccessibleName(A11ySemantics::searchModeLabel(_criteria.exactSearch));
    mode->update();

    QPointer self = this;
    BillListStatSummaryWidget::Fields sf;
    sf.title = S::search_summary();
    sf.onSort = [self] {
        if (self)
            self->flipSort();
    };
    sf.sortIcon = sortTimeIcon(_criteria.sortByTimeDesc);
    sf.sortLabel = S::a11y_sort_by_time();
    sf.withTopMargin = !selecting;
    sf.idPrefix = QStringLiteral("search_summary");
    sf.onImagesTap = [self] {
        if (self)
            self->openBillImageGallery();
    };
    _summary->setFields(std::move(sf));
    _summary->setFigures(_totals);
    // Shown only once rows are there and their totals are still due; while the rows themselves
    // load, the spinner stands for both.
    _summary->setLoading(_totalsPending && !_isLoading && !_model->list().bills().isEmpty());

    const bool empty = _model->list().bills().isEmpty();
    // At most one of spinner, empty hint and failure text shows: loading rules out the other two,
    // and _failure decides between them. The failure text can show with old rows still listed.
    _spinner->setVisible(_isLoading);
    _empty->setVisible(empty && !_isLoading && _failure.isEmpty());
    _failureLabel->setVisible(!_isLoading && !_failure.isEmpty());
    _failureLabel->setText(S::common_error_failed());
    _dim->setShown(_showDate || _showMore);
    // The bottom margin is 108 in selection mode and 12 otherwise; the side margins are passed
    // again because the call sets all four.
    _listBox->layout()->setContentsMargins(kSearchSide, 0, kSearchSide, selecting ? 96 + 12 : 12);
    placeOverlays();
    update();
}

void SearchPage::placeOverlays()
{
    // Either the filter row or the notice is visible. QRect::bottom() is the last row inside,
    // hence the + 1: a row at 56 with height 41 has its bottom at 96, and the overlays start at
    // 97.
    const int top = _filterRow->isVisible() ? _filterRow->geometry().bottom() + 1
                                            : _batchNotice->geometry().bottom() + 1;
    const QRect below(0, top, width(), height() - top);
    _dim->setGeometry(below);
    _dim->raise();
    // The states stand under the head row, which stays usable above them.
    QRect listArea = _listBox->geometry();
    // Skips the head's height: an area from 100 to 699 under a head of 160 starts at 260. The min
    // keeps the top from passing the bottom when the head is taller than the area.
    listArea.setTop(std::min(listArea.bottom(), listArea.top() + _head->sizeHint().height()));
    _spinner->setGeometry(QRect(0, 0, 40, 40).translated(listArea.center() - QPoint(20, 20)));
    _spinner->raise();
    _empty->setGeometry(listArea);
    _failureLabel->setGeometry(listArea.adjusted(24, 0, -24, 0));
    // The date panel takes its hinted height, while the other keeps its own, limited to 70 percent
    // of the page: 563 for a height of 805. setGeometry repeats the current y, leaving the
    // vertical position to setTop.
    const int dateHeight = _datePanel->sizeHint().height();
    _datePanel->setGeometry(0, _datePanel->y(), width(), dateHeight);
    _datePanel->setTop(top);
    _morePanel->setMaxPanelHeight(int(height() * 0.7));
    _morePanel->setGeometry(0, _morePanel->y(), width(), _morePanel->height());
    _morePanel->setTop(top);
    // Raised last, so the panels lie above the dim layer and the spinner raised before them.
    _datePanel->raise();
    _morePanel->raise();
}

bool SearchPage::eventFilter(QObject *watched, QEvent *event)
{
    // The field shows with the list's first row, after the page has opened:
    // it takes the focus then, unless the user has put it elsewhere.
    if (watched == _head && event->type() == QEvent::Show && !_fieldFocusedOnce) {
        // Set on the first show, whether or not the field takes the focus, so scrolling the head
        // out and back in does not pull the focus to the field again.
        _fieldFocusedOnce = true;
        // A focused widget inside the page keeps the focus. The field takes it if nothing has it,
        // if the page itself has it, or if it lies outside the page.
        const QWidget *now = QApplication::focusWidget();
        if (!now || now == this || !isAncestorOf(now))
            _search->field()->setFocus(Qt::OtherFocusReason);
    }
    // Either event can alter the height the head needs. The view keeps the row's old height until
    // headResized tells it the size hint has changed.
    const bool headChanged = watched == _head && event->type() == QEvent::LayoutRequest;
    const bool widthChanged = watched == _list->viewport() && event->type() == QEvent::Resize;
    if (headChanged || widthChanged)
        _headDelegate->headResized(_headProxy->headIndex());
    // Passed on, so the watched widgets still handle these events themselves.
    return QWidget::eventFilter(watched, event);
}

void SearchPage::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up only while a drop-down is open. Otherwise it goes to the base class, which
    // leaves it for a parent to handle.
    if (event->key() == Qt::Key_Escape && (_showDate || _showMore)) {
        closePanels();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchPage::resizeEvent(QResizeEvent *)
{
    // The layout does not manage the overlays, so they have to be placed again for the new size.
    placeOverlays();
}

void SearchPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The list's viewport does not fill its own background, so this colour shows through between
    // and behind the rows.
    p.fillRect(rect(), themeColor(ColorRole::PageBgV2));
    if (_filterRow->isVisible()) {
        const QRect r = _filterRow->geometry();
        p.fillRect(r, themeColor(ColorRole::Surface));
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), themeColor(ColorRole::DividerV2));
    }
}
