/*
 * Shows statistics for the shared filters as a scrolling column of cards and opens bill sheets
 * from them. Filter signals and bus events lead to _refresh(), which starts the presenter; its
 * result arrives in onGetData(), which stores it and rebuilds the app bar and the list.
 * rebuildList() asks HomeStatTabRules for the rows and makeRow() turns each into a widget, reusing
 * the few cards that hold state. Taps on the rows go through guarded callbacks to the sheet
 * openers, which start from the same filters. Window width decides whether the filters sit behind
 * a button in the bar or in a side panel.
 */
#include "ui/home/mobile/home_stat_sub_page_v2.h"

#include "book/book_manager.h"
#include "common/money/decimal.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/functions.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/billsheets/bill_list_by_category_v2.h"
#include "ui/billsheets/bill_list_by_date_v2.h"
#include "ui/billsheets/bill_list_by_member_v2.h"
#include "ui/billsheets/bill_list_by_refund_diff_v2.h"
#include "ui/billsheets/bill_list_by_transfee_sheet_v2.h"
#include "ui/billsheets/bill_list_by_type_sheet_v2.h"
#include "ui/home/mobile/home_back_button.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/home/mobile/home_v2_scroll_gradient_overlay.h"
#include "ui/home/mobile/sub_cate_stat_list_sheet_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/responsive/responsive_views.h"
#include "ui/statistics/charts/base_chart_wrapper.h"
#include "ui/statistics/controls/bill_stat_currency_action_button.h"
#include "ui/statistics/controls/common_stat_header_widget.h"
#include "ui/statistics/controls/stat_date_filter_pick_widget.h"
#include "ui/statistics/controls/stat_filter_action_button_for_mobile.h"
#include "ui/statistics/controls/stat_title_widget2.h"
#include "ui/statistics/filter/bill_stat_filter_list.h"
#include "ui/statistics/page/stat_top_items_widget.h"
#include "ui/statistics/pie/category_pie_chart_wrapper.h"
#include "ui/statistics/ranking/category_stat_widget.h"
#include "ui/statistics/ranking/stat_detail_row_widget.h"
#include "ui/sync/sync_ing_action_button.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/charts/time_chart_v2.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/member_item_wrapper_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using HomeStatTabRules::Row;
using HomeStatTabRules::RowKind;

namespace homestattab {
constexpr int kSide = 12;

// A centred line of small text: the books note, or the all-records link
// (accent and underlined, tappable).
class TextRow : public DVTappable {
public:
    TextRow(QString text, bool link, QWidget *parent = nullptr)
        : DVTappable(parent)
        , _text(std::move(text))
        , _link(link)
    {
        // Only the link can be reached by keyboard; the note is plain text and is skipped in the
        // tab order.
        setFocusPolicy(link ? Qt::StrongFocus : Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const QFontMetrics fm(font());
        // The text wraps in the same width that paintEvent() gives it: a link 360 wide loses 12 on
        // each side and wraps at 336. The lower limit of 1 keeps the rectangle valid in a very
        // narrow row.
        const int inner = std::max(1, w - (_link ? 24 : 0));
        const QRect r
            = fm.boundingRect(QRect(0, 0, inner, 10000), Qt::AlignHCenter | Qt::TextWordWrap, _text);
        // The extra height matches the insets in paintEvent(): 16 above and 16 below for a link,
        // 12 above for the note. Change both places together, or the text is cut off.
        return r.height() + (_link ? 32 : 12);
    }
    QSize sizeHint() const override { return { 200, heightForWidth(width() > 0 ? width() : 360) }; }
    const QString &text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        QFont f = theme.font(TextRole::BodySmall);
        f.setUnderline(_link);
        // The font is set on the widget as well as the painter, because heightForWidth() measures
        // with the widget's own font.
        setFont(f);
        p.setFont(f);
        p.setPen(_link ? theme.color(ColorRole::AccentV2) : secondaryTextColorV2(theme));
        const QRect box = _link ? rect().adjusted(12, 16, -12, -16) : rect().adjusted(0, 12, 0, 0);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _text);
    }

private:
    QString _text;
    bool _link;
};

// The font and colour are fixed in the label, so they are applied again on each theme change. The
// label is the connection's context object, which ends the connection when the label is deleted.
QLabel *titleLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("home_stat_title"));
    const auto apply = [label] {
        const AppTheme &theme = currentTheme();
        label->setFont(theme.font(TextRole::TitleLarge));
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg(primaryTextColorV2(theme).name(QColor::HexArgb)));
    };
    apply();
    QObject::connect(&ThemeState::instance(), &ThemeState::themeChanged, label, apply);
    return label;
}

// The common starting point for the bill sheets: the present filters plus the title. Callers
// replace the fields in which their sheet differs, such as the date or the member.
BillListFilterOptions statSheetOptions(const QString &title)
{
    auto &f = statFilters();
    BillListFilterOptions o;
    o.sheet.title = title;
    o.sheet.draggable = true;
    o.sheet.isV2 = true;
    o.dateFilter = f.dateFilter();
    o.bookFilter = f.bookFilter();
    o.memberFilter = f.memberFilter();
    o.currencyFilter = f.currencyFilter();
    o.tagsFilter = f.tagsFilter();
    o.categoriesFilter = f.categoriesFilter();
    return o;
}

// The arguments are taken by value because the coroutine can outlive the row that was tapped, and
// a reference to its stat could then dangle. The page is held by a guarded pointer for the same
// reason.
QCoro::Task<> openSubCategorySheet(QPointer<HomeStatSubPageV2> page, CategoryStat stat, int index,
    std::optional<CurrencyFilter> currency, bool showMoM)
{
    if (!page)
        co_return;
    std::function<QWidget *()> builder = [page, stat, index, currency, showMoM]() -> QWidget * {
        // A tap on a sub-category in the sheet comes back to the page and opens that category's
        // bills, provided the page still exists.
        return new SubCateStatListSheetV2(
            stat, index,
            [page](const CategoryStat &part, int) {
                if (page)
                    page->_showBillListByCategory(part);
            },
            currency, showMoM);
    };
    SheetV2Options o;
    o.routeName = QStringLiteral("sub_cate_stat_sheet");
    co_await showSheetV2(page, std::move(builder), o);
}
} // namespace homestattab

HomeStatSubPageV2::HomeStatSubPageV2(std::optional<DateFilter> dateFilter, bool showBack, QWidget *parent)
    : QWidget(parent)
    , _presenter(this, this)
    , _statistics(std::make_shared<TimeRangeStatistics>())
    , _dateFilter(std::move(dateFilter))
    , _showBack(showBack)
{
    setObjectName(QStringLiteral("home_stat_root"));
    setAccessibleName(S::stat_title());
    initState();
    _showMoM = UserApiConfigs::isStatShowMoM();

    // A fixed holder for the app bar, so rebuildAppBar() can swap the bar without touching the
    // rest of the page.
    _appBarSlot = new QWidget;
    auto *barBox = new QVBoxLayout(_appBarSlot);
    barBox->setContentsMargins(0, 0, 0, 0);

    _content = new QWidget;
    auto *contentColumn = new QVBoxLayout(_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(new StatDateFilterPickWidget(false));
    // Holds the list with stretch 7; in a wide window relayoutContent() adds the filter panel with
    // stretch 3, so they share the width about 70 to 30 within the panel's limits.
    _contentRow = new QHBoxLayout;
    _contentRow->setContentsMargins(homestattab::kSide, 0, homestattab::kSide, 0);
    _contentRow->setSpacing(12);
    contentColumn->addLayout(_contentRow, 1);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("home_stat_list"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setAutoFillBackground(false);
    _column = new QWidget;
    _column->setAutoFillBackground(false);
    _columnLayout = new QVBoxLayout(_column);
    _columnLayout->setContentsMargins(0, 0, 0, homeV2BottomContentInset());
    _columnLayout->setSpacing(12);
    _scroll->setWidget(_column);
    _contentRow->addWidget(_scroll, 7);

    auto *overlay = new HomeV2ScrollGradientOverlay(_content, _scroll, false);
    auto *scaffold = new HomeV2Scaffold(_appBarSlot, overlay, false, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);

    // A change announced by the shared filters reloads the data, while a change to the book
    // selection by itself only redraws the rows from the result already held.
    connect(&statFilters(), &StatFilterProviders::refreshChanged, this, [this] { _refresh(); });
    if (BookFilter *books = statFilters().bookFilter())
        connect(books, &BookFilter::changed, this, [this] { rebuildList(); });

    // The first build works on the empty statistics, so the page has its bar and list before a
    // result arrives. It comes after the scroll area is created, because the bar takes a pointer
    // to it.
    rebuildAppBar();
    rebuildList();

    QPointer<HomeStatSubPageV2> self = this;
    // The first load waits for the event loop, so the shared date filter is not changed while the
    // page is still being constructed. The page may be deleted before then, hence the guard.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->_started = true;
        // A period handed to the page replaces the shared one before the first request reads it;
        // without one, the shared period stays in force.
        if (self->_dateFilter) {
            DateFilter period;
            period.copy(*self->_dateFilter);
            statFilters().setDateFilter(period);
        }
        self->_refresh();
    });
}

HomeStatSubPageV2::~HomeStatSubPageV2()
{
    dispose();
}

// Maps bus event names to handlers. Bill changes reload the data, whatever the event carries; the
// other events first adjust the filters or the page's own setting.
EventMap HomeStatSubPageV2::initEventBus()
{
    const auto reload = [this](const QVariant &) { _refresh(); };
    return {
        // A new bill counts at once, not only after the next sync.
        { QStringLiteral("bill.add"), reload },
        { QStringLiteral("bill.edit"), reload },
        { QStringLiteral("bill.delete"), reload },
        { QStringLiteral("bill.on_sync_success"), reload },
        { QStringLiteral("account.change"),
            [this](const QVariant &) {
                // The filters are reset before the reload, since _refresh() reads them at once:
                // the new account starts with its current book alone and with the member choice
                // replaced by an empty one.
                if (BookFilter *books = statFilters().bookFilter())
                    books->singleSelect(BookManager::instance().currentBook());
                if (BookMemberFilter *members = statFilters().memberFilter()) {
                    const BookMemberFilter none;
                    members->copy(&none, false);
                }
                _refresh();
            } },
        { QStringLiteral("stat_show_mom_switch"),
            [this](const QVariant &) {
                // No reload is needed: each category row is given its previous value whether or
                // not the comparison shows, so building the rows again is enough.
                _showMoM = UserApiConfigs::isStatShowMoM();
                rebuildList();
            } },
        { QStringLiteral("book.switch"), [this](const QVariant &) { onBookSwitch(); } },
    };
}

// Asks for the reload through the shared filters instead of calling _refresh() itself, so others
// that listen to the same filters can follow the switch too.
void HomeStatSubPageV2::onBookSwitch()
{
    if (BookFilter *books = statFilters().bookFilter())
        books->singleSelect(BookManager::instance().currentBook());
    statFilters().increaseRefresh();
}

// Hands the presenter the filters as they stand at this moment and returns without waiting. The
// page keeps showing the previous result until onGetData() is called.
void HomeStatSubPageV2::_refresh()
{
    auto &f = statFilters();
    fireAndForget(_presenter.refresh(f.dateFilter(), f.bookFilter(), f.memberFilter(), f.currencyFilter(),
                      f.categoriesFilter(), f.tagsFilter()),
        "home statistics tab refresh");
}

// The order matters: the result is prepared first, then the type is settled, then the kept
// top-items card is refreshed, and only then is the result moved into _statistics. After the move
// the parameter must not be read.
void HomeStatSubPageV2::onGetData(TimeRangeStatistics statistics)
{
    statistics.prepare();
    // The chosen type is checked against the new result, as it decides which categories
    // rebuildList() asks for.
    _cateType = HomeStatTabRules::typeAfterResult(statistics, _cateType);
    if (_topItems)
        _topItems->refresh(statistics);
    // A new shared object replaces the old one instead of being written over it, so a widget that
    // still holds the previous result can finish with unchanged data.
    _statistics = std::make_shared<TimeRangeStatistics>(std::move(statistics));
    ++_results;
    // The bar is rebuilt as well because its currency button lists the currencies found in the
    // result.
    rebuildAppBar();
    rebuildList();
}

void HomeStatSubPageV2::onGetFilter(StatFilterChoice choice)
{
    // Date, books, members and tags (cleared when none was chosen), then a
    // reload; the page itself has set the categories.
    choice.applyToStatistics();
}

// Switches between the category lists already in the result, so no reload is needed. Choosing the
// present type again does nothing and spares a rebuild of the list.
void HomeStatSubPageV2::switchType(int type)
{
    if (type == _cateType)
        return;
    _cateType = type;
    rebuildList();
}

// Builds the whole bar anew from the result, the back setting and the width class. Call it after
// any of these changes; the bar does not follow them by itself.
void HomeStatSubPageV2::rebuildAppBar()
{
    if (_appBar) {
        // Out of the tree at once, so nothing finds the old bar's controls.
        _appBar->hide();
        _appBar->setParent(nullptr);
        // Deleted later and not at once, because the rebuild may have been started by a control
        // inside this bar.
        _appBar->deleteLater();
    }
    QPointer<HomeStatSubPageV2> self = this;
    auto *leading = new QWidget;
    auto *lead = new QHBoxLayout(leading);
    lead->setContentsMargins(0, 0, 0, 0);
    lead->setSpacing(0);
    if (_showBack) {
        auto *back = new HomeBackButton(QStringLiteral("home_stat_back_button"));
        back->setOnTap([self] {
            if (!self)
                return;
            // The navigator is looked up at the tap, and nothing happens when there is none or it
            // has no page to go back to.
            if (Navigator *nav = Navigator::of(self); nav && nav->canPop())
                nav->maybePop();
        });
        lead->addWidget(back);
    } else {
        lead->addSpacing(20);
    }
    lead->addWidget(homestattab::titleLabel(S::stat_title()));
    lead->addStretch(1);

    QList<QWidget *> actions;
    actions.append(new SyncIngActionButton);
    // Left unset while the result carries no currency set, which the button can tell apart from an
    // empty list.
    std::optional<QStringList> currencies;
    if (_statistics->currencies) {
        QStringList list(_statistics->currencies->begin(), _statistics->currencies->end());
        // Sorted so that the order shown does not depend on how the result stores its currencies.
        list.sort();
        currencies = list;
    }
    actions.append(new BillStatCurrencyActionButton(currencies, true));
    // Only the narrow layout has this button; in a wide one the side panel offers the filters, so
    // relayoutContent() rebuilds the bar when _narrow changes.
    if (_narrow) {
        auto *filter = new StatFilterActionButtonForMobile(
            [self](StatFilterChoice choice) {
                if (self)
                    self->onGetFilter(std::move(choice));
            },
            true);
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 6, 0);
        row->addWidget(filter);
        actions.append(box);
    }

    DVAppBarOptions o;
    o.leading = leading;
    // The leading area is 40 wider when it has to hold the back button beside the title.
    o.leadingWidth = _showBack ? 132 : 92;
    o.automaticallyImplyLeading = false;
    o.titleWidget = new StatTitleWidget2;
    o.centerTitle = true;
    o.actions = actions;
    o.withDivider = false;
    o.tapScrollToTop = true;
    o.scrollArea = _scroll;
    _appBar = DVAppBar::build(std::move(o), _appBarSlot);
    _appBar->setObjectName(QStringLiteral("home_stat_app_bar"));
    _appBarSlot->layout()->addWidget(_appBar);
}

// Chooses between the narrow and the wide layout. It runs on each resize, so it touches the bar
// and the panel only when something has to change.
void HomeStatSubPageV2::relayoutContent()
{
    const QWidget *w = window();
    // The window is measured and not the page, because the page may be only part of it; the page's
    // own size serves when there is no window.
    const QSizeF win(w ? w->size() : size());
    const bool narrow
        = (Responsive::isMobile(win) && !Responsive::isLandscape(win)) || Responsive::isSmallTablet(win);
    // Only crossing the border between the layouts rebuilds the bar; resizing within one layout
    // keeps it and any state its controls hold.
    if (narrow != _narrow) {
        _narrow = narrow;
        rebuildAppBar();
    }
    if (_narrow) {
        if (_side) {
            _side->hide();
            _side->deleteLater();
            // Cleared at once although the deletion is pending, so a quick return to the wide
            // layout makes a new panel instead of using the dying one.
            _side = nullptr;
        }
        return;
    }
    // Made when the wide layout first needs it and kept during further resizing, so it does not
    // lose its state while the window is dragged.
    if (!_side) {
        _side = new BillStatFilterList(true);
        _side->setObjectName(QStringLiteral("home_stat_side_filters"));
        _contentRow->addWidget(_side, 3);
    }
    // The limits bound the panel's 30 percent share: on a desktop, a row with 1000 to divide gives
    // about 300, and one with 1500 would give 450 but stops at 350.
    if (Responsive::isDesktop(win)) {
        _side->setMinimumWidth(250);
        _side->setMaximumWidth(350);
    } else if (Responsive::isTablet(win)) {
        _side->setMinimumWidth(200);
        _side->setMaximumWidth(320);
    } else {
        _side->setMinimumWidth(200);
        _side->setMaximumWidth(300);
    }
}

void HomeStatSubPageV2::resizeEvent(QResizeEvent *)
{
    relayoutContent();
}

// Empties the column and fills it again from _statistics, _cateType and the filters. Cards that
// keep state are taken out of the layout but not deleted, so makeRow() can put them back.
void HomeStatSubPageV2::rebuildList()
{
    // The cards that hold a choice of their own (the chart's type and
    // selection) or take a new result in place stay; the others are built
    // anew from the result.
    const QList<QWidget *> kept { _topItems.data(), _timeChart.data(), _yearChart.data() };
    // takeAt() gives up the layout item but leaves its widget a child of the column. The item is
    // therefore deleted here, and a widget that is not kept is hidden and deleted later, since a
    // tap on it may have started this rebuild.
    while (QLayoutItem *item = _columnLayout->takeAt(0)) {
        if (QWidget *w = item->widget(); w && !kept.contains(w)) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Collects the kept cards that this pass puts back; whatever is missing from it at the end has
    // no row any more.
    _reused.clear();
    _rowWidgets.clear();
    HomeStatTabRules::RowContext context;
    const DateFilter &period = statFilters().dateFilter();
    context.monthPeriod = period.isMonthFilter();
    const BookFilter *books = statFilters().bookFilter();
    // Without a book filter the count is 0 and the books are taken to share one range setting.
    // With a filter they share it only if a common configuration exists.
    context.bookCount = books ? int(books->books().size()) : 0;
    context.booksShareRangeSetting = !books || books->getBookConfig().has_value();
    const QWidget *w = window();
    context.mobileLayout = Responsive::isMobile(QSizeF(w ? w->size() : size()));
    _rows = HomeStatTabRules::rows(*_statistics, _cateType, context);
    // Rows that belong together (the ranking, the period table) touch.
    RowKind previous = RowKind::Footer;
    for (const Row &row : std::as_const(_rows)) {
        QWidget *widget = makeRow(row);
        // Joined are a category after a category, and a period after a period or after the table
        // header. The first category after the pie chart, for example, keeps its gap.
        const bool joined = (row.kind == RowKind::Category && previous == RowKind::Category)
            || (row.kind == RowKind::TimeGroup
                && (previous == RowKind::TimeGroup || previous == RowKind::TableHeader));
        // The column's spacing of 12 plus a spacer of -12 leaves 0 between the two rows. If the
        // column's spacing changes, this number must change with it.
        if (joined)
            _columnLayout->addSpacing(-12);
        _columnLayout->addWidget(widget);
        _rowWidgets.append(widget);
        previous = row.kind;
    }
    _columnLayout->addStretch(1);
    // A kept card the new rows have no place for goes.
    for (QWidget *w : kept) {
        // When the period goes from a month to a year, for instance, the year chart takes the
        // chart row and the month's card is left over here.
        if (w && !_reused.contains(w)) {
            w->hide();
            w->deleteLater();
            // Never taken again while its deletion is pending.
            if (w == _topItems)
                _topItems = nullptr;
            else if (w == _timeChart)
                _timeChart = nullptr;
            else if (w == _yearChart)
                _yearChart = nullptr;
        }
    }
}

// Returns either a new widget without a parent or a kept card, and the column adopts it. A kept
// card must be noted in _reused, or rebuildList() deletes it right after adding it.
QWidget *HomeStatSubPageV2::makeRow(const Row &row)
{
    QPointer<HomeStatSubPageV2> self = this;
    const TimeRangeStatistics &s = *_statistics;
    auto &f = statFilters();
    switch (row.kind) {
    case RowKind::Note:
        return new homestattab::TextRow(S::book_range_multiple_not_same(), false);
    case RowKind::TopItems: {
        if (_topItems) {
            // onGetData has already handed it the result.
            _reused << _topItems;
            return _topItems;
        }
        // The first card is built straight from the stored result; later results reach it through
        // onGetData().
        auto *top = new StatTopItemsWidget(s);
        _topItems = top;
        _reused << top;
        return top;
    }
    case RowKind::Chart: {
        // Year periods use a different chart class from the others, so each has its own kept
        // pointer. An existing card receives new fields, and only a missing one is created.
        if (s.hasTimeGroupOfYear()) {
            ChartWrapperFields c;
            c.initialType = -1;
            c.dateFilter = f.dateFilter();
            c.bookFilter = f.bookFilter();
            c.rows = s.timeGroupStats;
            if (_yearChart)
                _yearChart->setFields(std::move(c));
            else
                _yearChart = new YearChartWrapper(std::move(c));
            _reused << _yearChart;
            return _yearChart;
        }
        TimeChartV2Fields c;
        c.billType = HomeStatTabRules::chartInitialType(s);
        c.dateFilter = f.dateFilter();
        c.bookFilter = f.bookFilter();
        // The chart gets its own copy of the list, so replacing _statistics does not change what
        // it is showing.
        c.timeGroups = std::make_shared<const TimeGroupList>(*s.timeGroupStats);
        c.isMonthly = s.hasTimeGroupOfMonth();
        // The same card takes the new result, so a type chosen on it stays.
        if (_timeChart)
            _timeChart->setFields(std::move(c));
        else
            _timeChart = new TimeChartV2(std::move(c));
        _reused << _timeChart;
        return _timeChart;
    }
    case RowKind::Members:
        // This card receives the shared pointer and not a reference, so the result can stay alive
        // for as long as the card needs it.
        return new MemberItemWrapperV2(
            _statistics,
            [self](const MemberStat &member, int type) {
                if (self)
                    self->openMemberSheet(member, type);
            },
            f.bookFilter());
    case RowKind::Pie: {
        // True only when both lists exist and neither is empty: a period with spending but no
        // income gives false.
        const bool both = s.spendCategoryStats && !s.spendCategoryStats->empty() && s.incomeCategoryStats
            && !s.incomeCategoryStats->empty();
        return new CategoryPieChartWrapper(both, _cateType, s, [self](int type) {
            if (self)
                self->switchType(type);
        });
    }
    case RowKind::Category: {
        // row.index is valid only for the statistics and type that produced _rows. rebuildList()
        // computes the rows and builds them in one pass, so neither can change in between.
        const CategoryStat &stat = HomeStatTabRules::categoriesOf(s, _cateType)[size_t(row.index)];
        CategoryStatWidget::Fields c;
        c.stat = stat;
        c.type = _cateType;
        c.value = stat.getValue();
        c.total = HomeStatTabRules::shownTotal(s, _cateType);
        c.index = row.index;
        c.isLast = row.last;
        c.onTap = [self](const CategoryStat &tapped, int index) {
            if (self)
                self->_onClickCateStatLayout(tapped, index);
        };
        c.currencyFilter = f.currencyFilter();
        // The previous value is passed even when the comparison is off; showMoM decides separately
        // whether it is shown.
        c.lastValue = HomeStatTabRules::previousValue(s, _cateType, stat);
        c.showMoM = _showMoM;
        auto *widget = new CategoryStatWidget(std::move(c));
        widget->setObjectName(QStringLiteral("home_stat_category_%1").arg(row.index));
        return widget;
    }
    case RowKind::TableHeader: {
        const auto header = HomeStatTabRules::tableHeader(s);
        return new DailyStatDetailHeaderLayout(header.title, header.firstColumn);
    }
    case RowKind::TimeGroup: {
        // The tap handler shares ownership of the group, so it still has its data if a new result
        // replaces _statistics before the row is deleted.
        const std::shared_ptr<TimeGroupStat> group = (*s.timeGroupStats)[size_t(row.index)];
        auto *widget = new StatDetailRowWidget(
            group,
            [self, group] {
                if (!self || !group)
                    return;
                // A group that yields no period leaves the tap without effect.
                if (const auto period = HomeStatTabRules::periodOfTimeGroup(*group))
                    self->openDateSheet(*period);
            },
            row.last, f.currencyFilter());
        widget->setObjectName(QStringLiteral("home_stat_period_%1").arg(row.index));
        return widget;
    }
    case RowKind::AllBills: {
        auto *link = new homestattab::TextRow(S::see_all_bill_records(), true);
        link->setSemantics(QStringLiteral("home_stat_all_records"), S::see_all_bill_records());
        // The period is read at the tap and not when the row is built, so the sheet opens on the
        // filter in force at that moment.
        link->setOnTap([self] {
            if (self)
                self->openDateSheet(statFilters().dateFilter());
        });
        return link;
    }
    case RowKind::Footer:
        return new ResponsiveListFooter(false);
    }
    // Reached only by a kind outside the cases above; the caller adds the result to the column
    // without a null check, so it must be a widget.
    return new QWidget;
}

// The rules decide what a tap on a category means, and each outcome is handled here once: a sheet,
// another page or a message. The index is needed only by the sub-category sheet.
void HomeStatSubPageV2::_onClickCateStatLayout(const CategoryStat &stat, int index)
{
    using HomeStatTabRules::CategoryTap;
    const QString name = stat.title();
    switch (HomeStatTabRules::categoryTap(stat)) {
    case CategoryTap::SubCategories:
        // The sheet is awaited in a coroutine that nobody waits for here, so the tap returns at
        // once. The comparison setting is passed as it is now and does not change in the open
        // sheet.
        fireAndForget(
            homestattab::openSubCategorySheet(this, stat, index, statFilters().currencyFilter(), _showMoM),
            "home statistics sub-categories");
        return;
    case CategoryTap::CategoryBills:
        _showBillListByCategory(stat);
        return;
    case CategoryTap::FeeBills:
        // Fees and discounts use the same sheet class, told apart by the title and the last
        // argument: true for fees, false for discounts.
        BillListSheetV2::open(this,
            new BillListByTransfeeSheetV2(
                homestattab::statSheetOptions(BillListByTransfeeSheetV2::feeTitle()), true),
            QStringLiteral("bill_list_sheet"));
        return;
    case CategoryTap::DiscountBills:
        BillListSheetV2::open(this,
            new BillListByTransfeeSheetV2(
                homestattab::statSheetOptions(BillListByTransfeeSheetV2::discountTitle()), false),
            QStringLiteral("bill_list_sheet"));
        return;
    case CategoryTap::Reimbursement:
        // This one leads to a page of its own, so the statistics filters are not passed along.
        NamedRoutes::push(Routes::kBxManage, {}, this);
        return;
    case CategoryTap::RefundDifference:
        BillListSheetV2::open(this, new BillListByRefundDiffV2(homestattab::statSheetOptions(name)),
            QStringLiteral("bill_list_sheet"));
        return;
    // The two interest cases share openTypeSheet() and differ only in the bill type they pass, 10
    // for expense and 11 for income.
    case CategoryTap::InterestExpense:
        openTypeSheet(10, name);
        return;
    case CategoryTap::InterestIncome:
        openTypeSheet(11, name);
        return;
    case CategoryTap::NotSupported:
        toast(S::not_support());
        return;
    }
}

void HomeStatSubPageV2::openTypeSheet(int billType, const QString &title)
{
    BillListSheetV2::open(this,
        new BillListByTypeSheetV2(homestattab::statSheetOptions(title), billType, true),
        QStringLiteral("bill_list_sheet"));
}

// Called from category rows and from the sub-category sheet. An entry that has no category behind
// it opens nothing.
void HomeStatSubPageV2::_showBillListByCategory(const CategoryStat &stat)
{
    if (!stat.category)
        return;
    BillListFilterOptions o = homestattab::statSheetOptions(S::bill_list_title());
    const BookFilter *books = statFilters().bookFilter();
    // The books' common configuration is handed to the sheet directly, and the book filter in the
    // options is cleared. No filter, or no common configuration, gives an empty value.
    const std::optional<BookConfig> config = books ? books->getBookConfig() : std::nullopt;
    o.bookFilter = nullptr;
    // Copied out of the stat, which belongs to the caller and need not outlive this call.
    Category category = *stat.category;
    BillListSheetV2::open(this, new BillListByCategoryV2(std::move(o), category, config, false),
        QStringLiteral("bill_list_sheet"));
}

// Keeps all the present filters except the date. A single row of the period table and the
// all-records link both end here, with the group's period or the whole filter period.
void HomeStatSubPageV2::openDateSheet(DateFilter period)
{
    BillListFilterOptions o = homestattab::statSheetOptions(S::bill_list_title());
    o.dateFilter = period;
    BillListSheetV2::open(this, new BillListByDateV2(std::move(o)), QStringLiteral("bill_list_sheet"));
}

void HomeStatSubPageV2::openMemberSheet(const MemberStat &member, int billType)
{
    // A member without a name leaves only the fixed part of the title, and a missing user id is
    // passed on as an empty string.
    const QString name = member.userName.value_or(QString());
    BillListFilterOptions o = homestattab::statSheetOptions(name + S::member_stat_list_prefix());
    // The member is given to the sheet as an argument, so the page's member filter is taken out of
    // the options.
    o.memberFilter = nullptr;
    o.sheet.roundTop = false;
    const BookFilter *books = statFilters().bookFilter();
    // The first chosen book stands for the member's book. With no filter or no books chosen, -404
    // is passed instead, so firstId() is not asked of an empty selection.
    const qint64 bookId = books && !books->books().isEmpty() ? books->firstId() : -404;
    BookMember who(bookId, member.userName, member.userid.value_or(QString()));
    BillListSheetV2::open(
        this, new BillListByMemberV2(std::move(o), who, billType), QStringLiteral("bill_list_sheet"));
}
