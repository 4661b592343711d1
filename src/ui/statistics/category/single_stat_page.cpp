/*
 * Shows the bills and charts of one category, tag, tag group, asset or member over a chosen
 * period. The coroutine load() reads the bills, apply() turns them into a list model, and
 * rebuildContent() builds the chips, charts and list around that model. The period lives in
 * categoryDateProvider and the related tags in SingleStatProviders, so controls write there and
 * the page reacts to the change signals. A new period or a bill event leads to a fresh read, while
 * related tags and chart types only rebuild the content from bills already held. rebuildContent()
 * needs the model that apply() creates, so it must not run before the first successful load.
 */
#include "ui/statistics/category/single_stat_page.h"

#include "bean/billlist/range_bill_list_day.h"
#include "bean/billlist/range_bill_list_month.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/batch/bill_batch_key.h"
#include "core/batch/bill_batch_notifier.h"
#include "core/period/category_date_provider.h"
#include "core/records/local_records.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/scroll_keys.h"
#include "ui/batch/bill_batch_list_hook.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/search/filter_dim_layer.h"
#include "ui/statistics/category/category_date_filter_panel.h"
#include "ui/statistics/category/single_stat_page_header.h"
#include "ui/statistics/category/single_stat_tag_pie_chart.h"
#include "ui/statistics/category/single_stat_time_bar_chart.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/single_stat_category_ratio_list_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/monthpicker/month_slider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace single_stat_page {
// Used both as the strip's height and as the top of the scroll area, so the two meet without a gap
// or an overlap.
constexpr int kStripHeight = 60;

// A plain card behind a block of the page.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The month strip on the card colour with a divider at the bottom.
class Strip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        p.fillRect(rect(), theme.color(ColorRole::CardBgV2));
        p.setPen(theme.color(ColorRole::Divider));
        // The last pixel row is height() - 1: a strip 60 high gets its divider at y = 59.
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

// The period decides whether rows are grouped by month or by day, so pass the same period the
// bills were loaded for. The model built on the result takes over ownership.
std::unique_ptr<BillListCore> newList(const DateFilter &date, bool tagStat)
{
    if (SingleStatRules::groupsByMonth(date))
        return std::make_unique<RangeBillListMonth>(std::nullopt, tagStat);
    return std::make_unique<RangeBillListDay>(false, tagStat);
}
} // namespace single_stat_page

// Builds the widgets with only the loading state visible, connects the signals, then starts the
// first load. The content widgets must exist before load() runs, because its result goes straight
// into them.
SingleStatPage::SingleStatPage(SingleStatFilter filter, QWidget *parent)
    : QWidget(parent)
    , _filter(std::move(filter))
{
    using namespace single_stat_page;
    setObjectName(QStringLiteral("single_stat_page"));
    initState();
    _frame = new QVBoxLayout(this);
    _frame->setContentsMargins(0, 0, 0, 0);
    _frame->setSpacing(0);
    // The scroll area is created further down, so it is the bar rebuilt in apply() that gets it as
    // its scroll-to-top target.
    rebuildAppBar();
    // The children of _body overlap and are in no layout; layoutBody() gives them their places.
    _body = new QWidget(this);
    _frame->addWidget(_body, 1);

    // The loading state stands until the first result.
    _status = new QWidget(_body);
    _status->setObjectName(QStringLiteral("single_stat_loading"));
    auto *sl = new QVBoxLayout(_status);
    sl->addStretch(1);
    sl->addWidget(new ActivityIndicator(12, {}, _status), 0, Qt::AlignCenter);
    // One part of stretch above and two below put the indicator at a third of the free height, not
    // in the middle.
    sl->addStretch(2);

    _scroll = new QScrollArea(_body);
    _scroll->setObjectName(QStringLiteral("single_stat_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _column = new QWidget;
    _rows = new QVBoxLayout(_column);
    _rows->setContentsMargins(12, 12, 12, 0);
    _rows->setSpacing(12);
    _list = new QListView(_column);
    ScrollKeys::install(_list);
    _list->setObjectName(QStringLiteral("single_stat_bill_list"));
    _list->setFrameShape(QFrame::NoFrame);
    // The list does not scroll by itself: fitList() makes it as tall as its rows, and the outer
    // scroll area moves it together with the charts.
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows may differ in height, so the view has to ask for the size of each one.
    _list->setUniformItemSizes(false);
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->viewport()->setAutoFillBackground(false);
    // The proxy stays the list's model for the life of the page. Reloads and related tags swap
    // only its source, so the view and its hook are set up once.
    _proxy = new BillBatchRowsProxy(this);
    _hook = new BillBatchListHook(_list, [this] {
        // Looked up at each call, so the batch hook sees the narrowed list when there is one, and
        // no bills before the first load.
        const BillListModel *m = shownModel();
        return m ? m->list().bills() : QList<Bill>();
    });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // During batch selection a click must not open the bill.
        if (billBatchProvider().state().isSelectionMode())
            return;
        if (const auto bill = billAtIndex(index))
            openBillRow(this, *bill);
    });
    _rows->addWidget(_list);
    auto *spacer = new QWidget(_column);
    spacer->setFixedHeight(48);
    _rows->addWidget(spacer);
    _rows->addStretch(1);
    _scroll->setWidget(_column);
    // Scroll area and strip stay hidden until rebuildContent() has something to show.
    _scroll->hide();

    _strip = new Strip(_body);
    auto *stripLayout = new QVBoxLayout(_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    const DateFilter &period = categoryDateProvider().state();
    stripLayout->addWidget(new MonthSlider(period.year, period.month, _strip));
    _strip->hide();

    _scrim = new FilterDimLayer(_body);
    _scrim->setObjectName(QStringLiteral("single_stat_scrim"));
    _scrim->setAccessibleName(S::a11y_close_filter());
    _scrim->setOnTap([this] {
        // toggleFilterPanel() flips the state, so without this check a tap while the panel is
        // already closing would open it again.
        if (_showFilterPanel)
            toggleFilterPanel();
    });
    // The callback only closes the panel. The reload comes from the provider's changed signal,
    // which the panel causes by storing the period before it calls back.
    _panel = new CategoryDateFilterPanel(
        [this] {
            _showFilterPanel = false;
            _animatePanels();
        },
        _body);

    QPointer self = this;
    connect(&categoryDateProvider(), &CategoryDateProvider::changed, this, [self] {
        if (self)
            self->_refreshData();
    });
    // Calls load() directly rather than _refreshData(), so the chosen related tags and a running
    // batch selection are kept.
    connect(&SingleStatProviders::instance(), &SingleStatProviders::useBookStartDateChanged, this, [self] {
        if (self)
            fireAndForget(self->load(), "单项统计重载");
    });
    // No read is needed, as the narrowed list is made from _allBills. Before the first result
    // there is no model to rebuild from, hence the check of the state.
    connect(&SingleStatProviders::instance(), &SingleStatProviders::additionalTagIdsChanged, this, [self] {
        if (self && self->_state == State::Shown)
            self->rebuildContent();
    });
    // Passes the selection mode on to the rows: while selecting, they take part in the batch and
    // stop being clickable. Only the shown model is updated.
    connect(&billBatchProvider(), &BillBatchNotifier::stateChanged, this, [self] {
        if (!self)
            return;
        const bool selecting = billBatchProvider().state().isSelectionMode();
        if (self->shownModel()) {
            BillItemOptions o = self->shownModel()->rowOptions();
            o.isMainListBatch = selecting;
            o.canClick = !selecting;
            // shownModel() hands out a const pointer, but both models belong to this page and were
            // created non-const.
            const_cast<BillListModel *>(self->shownModel())->setRowOptions(o);
        }
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    layoutBody();
    fireAndForget(load(), "单项统计读取");
}

SingleStatPage::~SingleStatPage() = default;

// Each of these bill events leads to the same full reload; the event's payload is ignored.
EventMap SingleStatPage::initEventBus()
{
    QPointer self = this;
    auto reload = [self](const QVariant &) {
        if (self)
            self->_refreshData();
    };
    return { { QStringLiteral("bill.on_sync_success"), reload }, { QStringLiteral("bill.add"), reload },
        { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload } };
}

// The narrowed list wins over the full one. The result is null until apply() has run, so callers
// that can run earlier must check it.
const BillListModel *SingleStatPage::shownModel() const
{
    return _narrowed ? _narrowed : _model;
}

// Drops the related tags and the batch selection, which refer to the old bills, before reading
// again. Clearing the tags can rebuild the content from the old bills first; the new ones follow
// when load() ends.
void SingleStatPage::_refreshData()
{
    SingleStatProviders::instance().setAdditionalTagIds({});
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().exitSelectionMode();
    fireAndForget(load(), "单项统计重载");
}

// The page can be destroyed during either wait, so after a co_await the code goes through self and
// local copies instead of this. What is needed later is therefore copied up front.
QCoro::Task<> SingleStatPage::load()
{
    QPointer self = this;
    // Numbers the loads so that only the newest is applied. If load 1 is still waiting when load 2
    // starts, the counter becomes 2, and load 1 finds 1 != 2 and drops its result, even if it
    // finishes last.
    const int request = ++*_loads;
    std::shared_ptr<int> loads = _loads;
    // A copy, not a reference: the provider may move to another period while the read is under
    // way.
    const DateFilter period = categoryDateProvider().state();
    std::optional<BookConfig> config;
    // config stays empty while the book's own start date is switched off.
    if (SingleStatProviders::instance().useBookStartDate())
        config = BookManager::instance().currentBook().config;
    SingleStatFilter filter = _filter;
    // An account page opened by id learns the account's name first.
    if (const AssetsFilter *a = filter.asset()) {
        const auto single = a->getSingle();
        // Only a single account without a name is looked up. Once found, it is stored in _filter,
        // so later loads skip this step.
        if (single && single->name.isEmpty()) {
            // A failed read leaves the title without a name; the bills still load.
            const Result<std::optional<Asset>> found = co_await LocalRecords::account(single->assetId);
            if (!self)
                co_return;
            // The read can succeed and still find no account, so both the result and its value are
            // tested.
            if (found && found.value()) {
                filter = SingleStatFilter::ofAsset(*found.value());
                self->_filter = filter;
                self->rebuildAppBar();
            }
        }
    }
    Result<SingleStatLoad> result = co_await SingleStatRules::load(filter, period, config);
    // self is tested first, so a destroyed page ends the coroutine before anything else is looked
    // at.
    if (!self || request != *loads)
        co_return;
    if (!result.ok()) {
        // A reload that fails keeps what is shown; a failed first read says so.
        if (self->_state != State::Shown)
            self->showFailure(result.failure().message);
        co_return;
    }
    self->apply(std::move(result).value());
}

// Takes over a finished load. The steps are ordered: the bills, tags and new model must be in
// place before rebuildContent() reads them, and the old model goes last.
void SingleStatPage::apply(SingleStatLoad result)
{
    _showDateFilter = result.date;
    _tagStat = result.tagStat;
    _byMonth = result.byMonth;
    _allBills = result.bills;
    // Taken from all bills, not the narrowed ones, so the chips stay available while some of them
    // are chosen. Other pages get an empty list and therefore no chips.
    _billTags = _filter.tag() ? SingleStatRules::extractTagsFromBills(_allBills) : QList<Tag>();
    auto *old = _model;
    _model = new BillListModel(single_stat_page::newList(_showDateFilter, _tagStat), this);
    BillItemOptions rows;
    rows.showDate = true;
    // Full dates are used when the period is neither a month nor a year, as with a custom range.
    rows.fullDate = !_showDateFilter.isMonthFilter() && !_showDateFilter.isYearFilter();
    _model->setRowOptions(rows);
    _model->refresh(result.bills);
    _state = State::Shown;
    // The subtitle and the colour of the filter icon depend on the period, so the bar is renewed
    // with each result.
    rebuildAppBar();
    rebuildContent();
    // Until rebuildContent() has moved the proxy to the new model, the old one may still be its
    // source, so it must not be deleted earlier.
    delete old;
}

// Replaces the widgets above the list and points the list at the current model. It runs after each
// load, and also when the related tags or a chart type change, so it works only from stored
// members.
void SingleStatPage::rebuildContent()
{
    // A tag page narrowed by related tags shows its own list.
    auto *oldNarrowed = _narrowed;
    // Cleared first, so that shownModel() falls back to the full list unless a narrowed one is
    // built below.
    _narrowed = nullptr;
    const QSet<QString> a = SingleStatProviders::instance().additionalTagIds();
    if (_filter.tag() && !a.isEmpty()) {
        // Unlike the full list, the narrowed one is always created with tagStat off. It takes its
        // row options from the full model, so rows look and react the same in both.
        _narrowed = new BillListModel(single_stat_page::newList(_showDateFilter, false), this);
        _narrowed->setRowOptions(_model->rowOptions());
        _narrowed->refresh(SingleStatRules::applyAdditionalTagFilter(_allBills, a));
    }
    _proxy->setSourceModel(const_cast<BillListModel *>(shownModel()));
    if (!_list->model())
        _list->setModel(_proxy);
    // Safe only now that the proxy has left it for the new source.
    delete oldNarrowed;

    // The new bars change from those drawn now.
    _previousBars.reset();
    // Must be read before the old block is released below. Without an earlier bar view,
    // _previousBars stays empty.
    if (_statBlock)
        if (const auto *view = _statBlock->findChild<SingleStatBarView *>())
            _previousBars = view->shownChart();
    // deleteLater() rather than delete: a tap on a related tag chip can lead here while the chip's
    // own handler is still running.
    for (QWidget *w : { _statBlock, _relatedTags, _empty })
        if (w)
            w->deleteLater();
    _statBlock = nullptr;
    _empty = nullptr;
    _relatedTags = buildTagFilterChips();
    // Counts the insert position so that the order is chips, then charts or the empty hint, then
    // the list. Without chips the charts go to position 0, otherwise to 1.
    int at = 0;
    if (_relatedTags)
        _rows->insertWidget(at++, _relatedTags);
    const bool hasRows = shownModel()->rowCount() > 0;
    if (hasRows) {
        _statBlock = buildStatLayout();
        _rows->insertWidget(at++, _statBlock);
    } else {
        EmptyListHintOptions o;
        o.hint = S::no_bill_data();
        o.isV2 = true;
        _empty = new EmptyListHintWidget(o, _column);
        _empty->setObjectName(QStringLiteral("single_stat_empty"));
        _rows->insertWidget(at++, _empty);
    }
    _list->setVisible(hasRows);
    fitList();
    _status->hide();
    _scroll->show();
    _strip->show();
    layoutBody();
}

// Fixes the list's height to the sum of its row heights: rows of 30, 72 and 72 give 174, and no
// rows give 0. Call it after the proxy's source has changed, or the height belongs to the old
// rows.
void SingleStatPage::fitList()
{
    int height = 0;
    for (int i = 0; i < _proxy->rowCount(); ++i)
        height += _list->sizeHintForRow(i);
    _list->setFixedHeight(height);
}

// Builds the card with header and charts from the shown model, so a narrowed tag page gets charts
// of the narrowed bills. The caller inserts the card into the page.
QWidget *SingleStatPage::buildStatLayout()
{
    const BillListCore &list = shownModel()->list();
    auto *card = new single_stat_page::Card(_column);
    card->setObjectName(QStringLiteral("single_stat_card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(new SingleStatePageHeader(_filter, _showDateFilter, list, card));
    column->addSpacing(32);
    const QWidget *w = window();
    // Charts stand side by side on a desktop-sized window and below each other otherwise. This is
    // decided at build time; resizeEvent() only places the body, so the direction holds until the
    // next rebuildContent().
    const bool desktop = Responsive::isDesktop(w ? QSizeF(w->size()) : QSizeF(1400, 800));
    QBoxLayout *charts = desktop ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    charts->setSpacing(32);
    QPointer self = this;
    auto *bars = new SingleStatTimeBarChart(
        _filter, _showDateFilter, list, _barShowType,
        [self](int type) {
            if (!self)
                return;
            self->_barShowType = type;
            // The rebuild replaces the chart that is making this call, so it waits for the event
            // loop until the chart's handler has returned. The type is stored in the page and
            // handed to the new chart.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->rebuildContent();
            });
        },
        card, std::exchange(_previousBars, std::nullopt));
    charts->addWidget(bars, 1, Qt::AlignTop);
    if (!list.categoryStats().isEmpty()) {
        const CategoryFilter *cf = _filter.category();
        // Empty on pages that are not about a category.
        const std::optional<Category> single = cf ? cf->getSingle() : std::nullopt;
        auto *ratio = new SingleStatCategoryRatioListV2(
            list.categoryStats(), list.statSet(), _ratioShowType, single,
            [self](int type) {
                if (!self)
                    return;
                self->_ratioShowType = type;
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->rebuildContent();
                });
            },
            card);
        ratio->setObjectName(QStringLiteral("single_stat_ratio_list"));
        charts->addWidget(ratio, 1, Qt::AlignTop);
    }
    if (_filter.tagGroup())
        charts->addWidget(new SingleStatTagPieChart(_filter, list, card));
    column->addLayout(charts);
    return card;
}

// Builds the card of tags found on this page's bills, or returns null when the page is not a tag
// page or there are fewer than two tags, as nothing is left to narrow by. Callers must handle
// null.
QWidget *SingleStatPage::buildTagFilterChips()
{
    const TagsFilter *page = _filter.tag();
    if (!page || _billTags.size() <= 1)
        return nullptr;
    auto *card = new single_stat_page::Card(_column);
    card->setObjectName(QStringLiteral("single_stat_related_tags"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *heading = new DVTappable(card);
    heading->setSemantics(QStringLiteral("single_stat_related_tags_help"), S::tag_filter_related_tags());
    auto *hl = new QHBoxLayout(heading);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(4);
    auto *title = new QLabel(S::tag_filter_related_tags(), heading);
    QFont bold = currentTheme().font(TextRole::BodyMedium);
    bold.setBold(true);
    title->setFont(bold);
    hl->addWidget(title);
    auto *help = new QLabel(QStringLiteral("ⓘ"), heading);
    hl->addWidget(help);
    hl->addStretch(1);
    const QString pageTag = page->hasFilter() ? page->getSingle().name : QString();
    QPointer self = this;
    heading->setOnTap([self, pageTag] {
        if (!self)
            return;
        DVDialogReact::Options o;
        o.title = S::common_tips();
        o.message = S::tag_filter_related_tags_hint(pageTag);
        o.withCancel = false;
        o.actionText = S::common_i_see();
        fireAndForget(showDialogReact(self, new DVDialogReact(o), false, QStringLiteral("related_tags_tips")),
            "related tags tips");
    });
    column->addWidget(heading);
    auto *chips = new QWidget(card);
    auto *flow = new FlowLayout(chips, 0, 8, 8);
    const QSet<QString> own = page->getTagIds();
    const QSet<QString> a = SingleStatProviders::instance().additionalTagIds();
    for (const Tag &tag : SingleStatRules::orderRelatedTags(_billTags, *page)) {
        TagChipOptions look;
        look.size = 2;
        const bool mine = own.contains(tag.id);
        // The page's own tags and the chosen ones share one look; the remaining tags get the
        // other.
        look.style = mine || a.contains(tag.id) ? 3 : 4;
        auto *chip = new TagWidget(
            tag,
            [self, mine](const Tag &t) {
                // The page's own tags cannot be switched off: their chips are disabled, and the
                // handler ignores them as well.
                if (self && !mine)
                    self->toggleRelatedTag(t.id);
            },
            look, chips);
        chip->setObjectName(QStringLiteral("related_tag_") + tag.id);
        if (mine)
            chip->setEnabled(false);
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return card;
}

// Changes a copy of the chosen set and writes it back. Storing it triggers the signal that
// rebuilds the content, so nothing is rebuilt here. Batch selection ends first, because the rows
// are about to change.
void SingleStatPage::toggleRelatedTag(const QString &tagId)
{
    QSet<QString> a = SingleStatProviders::instance().additionalTagIds();
    if (a.contains(tagId))
        a.remove(tagId);
    else
        a.insert(tagId);
    if (billBatchProvider().state().isSelectionMode())
        billBatchProvider().exitSelectionMode();
    SingleStatProviders::instance().setAdditionalTagIds(a);
}

// Builds a new bar from _filter and the current period instead of updating the old one. Call it
// whenever either has changed.
void SingleStatPage::rebuildAppBar()
{
    if (_appBar) {
        // Taken out of the layout at once, since deleteLater() removes the widget only later and
        // both bars would take up space until then.
        _frame->removeWidget(_appBar);
        _appBar->deleteLater();
    }
    auto *titleBox = new QWidget;
    auto *tl = new QVBoxLayout(titleBox);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto *title = new QLabel(_filter.title(), titleBox);
    title->setObjectName(QStringLiteral("single_stat_title"));
    title->setFont(currentTheme().font(TextRole::AppBarTitle));
    tl->addWidget(title);
    const DateFilter &period = categoryDateProvider().state();
    const QString sub = SingleStatRules::dateSubtitle(period);
    if (!sub.isEmpty()) {
        auto *subtitle = new QLabel(sub, titleBox);
        subtitle->setObjectName(QStringLiteral("single_stat_subtitle"));
        subtitle->setFont(currentTheme().font(TextRole::BodySmall));
        tl->addWidget(subtitle);
    }
    SimpleBarActionOptions filter;
    filter.svgAsset = QStringLiteral("assets/nav/filter.svg");
    filter.svgSize = 24;
    // The icon's colour tells whether a custom period is in force.
    filter.iconColor = currentTheme().color(
        SingleStatRules::isCustomFilter(period) ? ColorRole::Secondary : ColorRole::PrimaryTextV2);
    filter.tooltips = S::bill_time();
    filter.semanticsIdentifier = QStringLiteral("single_stat_filter_button");
    _filterAction = DVAppBar::buildSimpleBarAction([this] { toggleFilterPanel(); }, filter);
    DVAppBarOptions bar;
    bar.titleWidget = titleBox;
    bar.withDivider = false;
    bar.centerTitle = false;
    bar.tapScrollToTop = true;
    bar.scrollArea = _scroll;
    bar.actions << _filterAction;
    _appBar = DVAppBar::build(bar, this);
    // Position 0 keeps the bar above the body, which is already in the frame on later calls.
    _frame->insertWidget(0, _appBar);
}

// Replaces the loading state, or an earlier failure, with an error and a way back. load() calls it
// only while no result has been shown; a later successful load hides it in rebuildContent().
void SingleStatPage::showFailure(const QString &message)
{
    _state = State::Failed;
    delete _status;
    _status = new QWidget(_body);
    _status->setObjectName(QStringLiteral("single_stat_error"));
    auto *col = new QVBoxLayout(_status);
    col->addStretch(1);
    auto *text = new QLabel(S::common_load_error(), _status);
    text->setObjectName(QStringLiteral("single_stat_error_text"));
    text->setAlignment(Qt::AlignCenter);
    // The label shows a general text, and the detailed reason appears only as its tooltip.
    text->setToolTip(message);
    col->addWidget(text);
    QPointer self = this;
    auto *back = DVBtnV2::secondaryTonal(S::a11y_back(), [self] {
        if (!self)
            return;
        if (Navigator *nav = Navigator::of(self))
            nav->pop();
    });
    back->setObjectName(QStringLiteral("single_stat_error_back"));
    col->addWidget(back, 0, Qt::AlignCenter);
    col->addStretch(2);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    _status->show();
    layoutBody();
}

void SingleStatPage::toggleFilterPanel()
{
    _showFilterPanel = !_showFilterPanel;
    _animatePanels();
}

// Escape closes the open panel and is consumed. With the panel closed the key goes to the base
// class, so it can still be handled further up.
void SingleStatPage::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && _showFilterPanel) {
        toggleFilterPanel();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Brings scrim and panel in line with _showFilterPanel; change the flag first, then call this. On
// closing, the focus returns to the page so that it keeps receiving keys.
void SingleStatPage::_animatePanels()
{
    _scrim->setShown(_showFilterPanel);
    _panel->setOpen(_showFilterPanel);
    if (!_showFilterPanel)
        setFocus();
    layoutBody();
}

// Places the overlapping children of _body by hand, and must run again whenever the body's size or
// the panel's state changes.
void SingleStatPage::layoutBody()
{
    using single_stat_page::kStripHeight;
    const QRect r = _body->rect();
    if (_status)
        _status->setGeometry(r);
    _strip->setGeometry(0, 0, r.width(), kStripHeight);
    // Clamped at zero: a body 600 high leaves 540 for the scroll area, and one of 40 leaves 0
    // instead of -20.
    _scroll->setGeometry(0, kStripHeight, r.width(), std::max(0, r.height() - kStripHeight));
    _scrim->setGeometry(r);
    // The panel is never taller than the body: a wish for 640 in a body of 500 gives 500.
    const int h = std::min(r.height(), _panel->sizeHint().height());
    // The panel keeps the place its slide has reached.
    _panel->setGeometry(0, _panel->y(), r.width(), h);
    _panel->setTop(0);
    // The order matters: the scrim has to cover the content, and the panel has to lie above the
    // scrim to be usable.
    _scrim->raise();
    _panel->raise();
}

void SingleStatPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Deferred to the event loop so that the frame's layout has given _body its new size before it
    // is measured. With this as context, the call is dropped if the page is gone by then.
    QTimer::singleShot(0, this, [this] { layoutBody(); });
}

void SingleStatPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

// Turns route arguments into a filter for a new page. The first matching key wins, in the order of
// the branches, so "category" beats "bill" if both are given. With no known key the filter stays
// at its default.
void registerSingleStatRoutes()
{
    NamedRoutes::define(Routes::kSingleStat, [](const QVariantMap &args) {
        SingleStatFilter filter;
        if (args.contains(QStringLiteral("category"))) {
            filter = SingleStatFilter::ofCategory(args.value(QStringLiteral("category")).value<Category>());
        } else if (args.contains(QStringLiteral("bill"))) {
            const Bill bill = args.value(QStringLiteral("bill")).value<Bill>();
            // A bill may come without its category object. The category is then put together from
            // the bill's own fields, with type 1 for income and 0 for everything else.
            Category c(bill.type == Bill::Income ? 1 : 0);
            if (bill.category)
                c = *bill.category;
            else {
                c.id = bill.cateid;
                c.name = bill.catename;
                c.bookId = bill.bookId;
                c.userid = bill.userid;
            }
            filter = SingleStatFilter::ofCategory(c);
        } else if (args.contains(QStringLiteral("tag"))) {
            filter = SingleStatFilter::ofTag(args.value(QStringLiteral("tag")).value<Tag>());
        } else if (args.contains(QStringLiteral("tagGroup"))) {
            filter = SingleStatFilter::ofTagGroup(args.value(QStringLiteral("tagGroup")).value<TagGroup>());
        } else if (args.contains(QStringLiteral("asset"))) {
            filter = SingleStatFilter::ofAsset(args.value(QStringLiteral("asset")).value<Asset>());
        } else if (args.contains(QStringLiteral("assetId"))) {
            Asset asset;
            // Only the id is set. The empty name is what makes load() look the account up and
            // complete the title.
            asset.assetId = args.value(QStringLiteral("assetId")).toLongLong();
            filter = SingleStatFilter::ofAsset(asset);
        } else if (args.contains(QStringLiteral("member"))) {
            // BookMember has no default value, so it is read in place.
            const QVariant v = args.value(QStringLiteral("member"));
            // The cast below is valid only if the variant holds exactly this type; with another
            // type the filter stays at its default.
            if (v.metaType() == QMetaType::fromType<BookMember>())
                filter = SingleStatFilter::ofMember(*static_cast<const BookMember *>(v.constData()));
        }
        return pageRoute(Routes::kSingleStat, new SingleStatPage(filter));
    });
}
