/*
 * Shows statistics for the period and filters held in the shared filter providers, as one
 * scrolling column built from the last result. A provider signal or a bill event calls _refresh,
 * the presenter loads and answers through onGetData, and rebuildRows turns the stored result into
 * charts, ranking and table. Taps on the rows lead to other pages through StatPageActions or a
 * named route. buildFrame has to run before anything that touches the rows or the loading view,
 * because it creates them; it runs again when the window changes between narrow and wide. Until
 * the figures of the chosen period have arrived, applyLoading hides the rows behind the loading
 * view.
 */
#include "ui/statistics/page/bill_stat_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/statistics/stat_page_rules.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/named_routes.h"
#include "ui/responsive/responsive_views.h"
#include "ui/statistics/charts/base_chart_wrapper.h"
#include "ui/statistics/controls/bill_stat_currency_action_button.h"
#include "ui/statistics/controls/common_stat_header_widget.h"
#include "ui/statistics/controls/stat_date_filter_pick_widget.h"
#include "ui/statistics/controls/stat_filter_action_button_for_mobile.h"
#include "ui/statistics/controls/stat_title_widget2.h"
#include "ui/statistics/filter/bill_stat_filter_list.h"
#include "ui/statistics/page/stat_page_actions.h"
#include "ui/statistics/page/stat_top_items_widget.h"
#include "ui/statistics/pie/category_pie_chart_wrapper.h"
#include "ui/statistics/pie/member_pie_chart_wrapper.h"
#include "ui/statistics/ranking/category_stat_widget.h"
#include "ui/statistics/ranking/stat_detail_row_widget.h"
#include "ui/sync/sync_ing_action_button.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace bill_stat_page {
// The underlined "All records" link.
class Link : public DVTappable {
public:
    explicit Link(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("stat_all_records"), S::see_all_bill_records());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        QFont f = theme.font(TextRole::BodySmall);
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(theme.color(ColorRole::SubtitleText));
        p.drawText(rect(), Qt::AlignCenter, S::see_all_bill_records());
    }
};

// No currencies in the result gives nullopt, which stays distinct from an empty list. The sort
// keeps the order of the menu independent of the order in the source container.
std::optional<QStringList> currencyList(const TimeRangeStatistics &s)
{
    if (!s.currencies)
        return std::nullopt;
    QStringList list(s.currencies->begin(), s.currencies->end());
    list.sort();
    return list;
}
} // namespace bill_stat_page

BillStatPage::BillStatPage(std::optional<DateFilter> dateFilter, QWidget *parent)
    : QWidget(parent)
    , _initial(std::move(dateFilter))
{
    setObjectName(QStringLiteral("bill_stat_page"));
    // The order matters from here on: buildFrame creates the views that applyLoading switches, and
    // both must be done before a provider signal can reach the page.
    initState();
    _presenter = std::make_unique<StatPresenterImpl>(this, QPointer<QObject>(this));
    _showMoM = UserApiConfigs::isStatShowMoM();
    buildFrame();
    applyLoading();
    // A change of filters loads only on this signal. A change of the period alone, connected
    // below, just switches the loading view.
    connect(&statFilters(), &StatFilterProviders::refreshChanged, this, [this] { _refresh(); });
    // The title follows the period at once; its figures come with the next load.
    connect(&statFilters(), &StatFilterProviders::dateFilterChanged, this, &BillStatPage::applyLoading);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    QPointer self = this;
    // After the first frame: the given period, then the first load.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // The period goes to the providers before _refresh, which reads it back from them; the
        // other way round, the first load would be for the period that was set before.
        if (self->_initial) {
            DateFilter copy;
            copy.copy(*self->_initial);
            statFilters().setDateFilter(copy);
        }
        self->_refresh();
    });
}

BillStatPage::~BillStatPage() = default;

// A phone counts as narrow only when upright, a small tablet in either orientation. Narrow means
// no side filter list and a filter button in the app bar instead.
bool BillStatPage::isNarrowLayout(QSizeF window)
{
    return (Responsive::isMobile(window) && !Responsive::isLandscape(window))
        || Responsive::isSmallTablet(window);
}

EventMap BillStatPage::initEventBus()
{
    // The handlers hold a guarded pointer, so an event delivered after the page is gone does
    // nothing.
    QPointer self = this;
    auto reload = [self](const QVariant &) {
        if (self)
            self->_refresh();
    };
    auto mom = [self](const QVariant &) {
        if (!self)
            return;
        // The switch changes only how the ranking is drawn, so the setting is read again and the
        // rows are rebuilt from the figures at hand, without a load.
        self->_showMoM = UserApiConfigs::isStatShowMoM();
        self->rebuildRows();
    };
    return { { QStringLiteral("bill.edit"), reload }, { QStringLiteral("bill.delete"), reload },
        { QStringLiteral("bill.on_sync_success"), reload }, { QStringLiteral("stat_show_mom_switch"), mom } };
}

void BillStatPage::_refresh()
{
    StatFilterProviders &p = statFilters();
    // Noted before the load starts, so that onGetData can tell which period its figures belong to
    // even if the user has picked another one meanwhile.
    _requestedPeriod = p.dateFilter();
    fireAndForget(_presenter->refresh(p.dateFilter(), p.bookFilter(), p.memberFilter(), p.currencyFilter(),
                      p.categoriesFilter(), p.tagsFilter()),
        "统计页刷新");
}

void BillStatPage::onGetData(TimeRangeStatistics statistics)
{
    statistics.prepare();
    // Only the latest refresh is reported: these are the figures of its period.
    _shownPeriod = _requestedPeriod;
    // The side is settled while the parameter still holds the data, as the next line moves it
    // away, and before rebuildRows, which draws the pie and the ranking for that side. The current
    // side is passed in so that it can be kept.
    _statType = StatPageRules::sideOnData(statistics, _statType);
    _statistics = std::move(statistics);
    if (_topItems)
        _topItems->refresh(_statistics);
    rebuildRows();
}

// Starts no load of its own: the page reloads when the providers send refreshChanged.
void BillStatPage::onGetFilter(const StatFilterChoice &choice)
{
    choice.applyToStatistics();
}

void BillStatPage::setStatType(int type)
{
    // Choosing the side already shown must not rebuild the rows. A real change needs no load,
    // since the stored result holds both sides.
    if (type == _statType)
        return;
    _statType = type;
    rebuildRows();
}

// Makes a new bar at each call and replaces _currency with it; taking the old bar out of the frame
// is left to the caller. _scroll must exist by now, because the bar scrolls it to the top on a
// tap.
QWidget *BillStatPage::buildAppBar()
{
    DVAppBarOptions bar;
    bar.titleWidget = new StatTitleWidget2;
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.tapScrollToTop = true;
    bar.scrollArea = _scroll;
    bar.actions << new SyncIngActionButton;
    _currency = new BillStatCurrencyActionButton(bill_stat_page::currencyList(_statistics), false);
    bar.actions << _currency;
    // On wide windows the filter list stands beside the column, so the button is added only here.
    if (_narrow) {
        QPointer self = this;
        bar.actions << new StatFilterActionButtonForMobile(
            [self](StatFilterChoice choice) {
                if (self)
                    self->onGetFilter(choice);
            },
            false);
    }
    return DVAppBar::build(bar, this);
}

void BillStatPage::buildFrame()
{
    // During construction the page may not have its final size, so the size of the surrounding
    // window decides. A page that is its own window uses its own size, or 1400 by 800 while that
    // is empty.
    const QWidget *w = window();
    _narrow = isNarrowLayout(
        w && w != this ? QSizeF(w->size()) : QSizeF(size().isEmpty() ? QSize(1400, 800) : size()));
    // This part is built once and outlives later layout changes: the scroll area, the fixed rows
    // and their contents move into each new body. The book filter connection is in here too, as a
    // second one would rebuild the rows twice for each change.
    if (!_frame) {
        _frame = new QVBoxLayout(this);
        _frame->setContentsMargins(0, 0, 0, 0);
        _frame->setSpacing(0);
        _scroll = new QScrollArea(this);
        _scroll->setObjectName(QStringLiteral("stat_page_scroll"));
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setWidgetResizable(true);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->viewport()->setAutoFillBackground(false);
        _column = new QWidget;
        _column->setAutoFillBackground(false);
        _rows = new QVBoxLayout(_column);
        _rows->setContentsMargins(12, 0, 12, 0);
        _rows->setSpacing(12);
        _hint = new QLabel(S::book_range_multiple_not_same(), _column);
        _hint->setObjectName(QStringLiteral("stat_book_range_hint"));
        _hint->setAlignment(Qt::AlignCenter);
        _hint->setWordWrap(true);
        _rows->addWidget(_hint);
        _loadingView = new QWidget(_column);
        _loadingView->setObjectName(QStringLiteral("stat_page_loading"));
        auto *loadingRow = new QHBoxLayout(_loadingView);
        loadingRow->setContentsMargins(0, 48, 0, 48);
        loadingRow->addStretch(1);
        loadingRow->addWidget(new ActivityIndicator(10, {}, _loadingView));
        loadingRow->addStretch(1);
        _rows->addWidget(_loadingView);
        _topItems = new StatTopItemsWidget(_statistics, _column);
        _rows->addWidget(_topItems);
        // The stretch stays last and takes up the spare height. rebuildRows inserts its widgets
        // between _topItems and this stretch.
        _rows->addStretch(1);
        _scroll->setWidget(_column);
        connect(statFilters().bookFilter(), &BookFilter::changed, this, [this] { rebuildRows(); });
    }
    // The old frame goes at once: until its deletion it would still take
    // room and paint beside the new one.
    if (_appBar) {
        _frame->removeWidget(_appBar);
        _appBar->hide();
        _appBar->deleteLater();
    }
    if (_body) {
        // The scroll area is a descendant of the old body and would be deleted with it, so it is
        // taken out first. The side list does go with the body, which is why its pointer is
        // cleared below.
        _scroll->setParent(this);
        _frame->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
        _side = nullptr;
    }
    _appBar = buildAppBar();
    _frame->insertWidget(0, _appBar);
    _body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(new StatDateFilterPickWidget(false, _body));
    auto *content = new QWidget(_body);
    auto *h = new QHBoxLayout(content);
    h->setContentsMargins(0, 12, _narrow ? 0 : 12, 0);
    h->setSpacing(12);
    h->addWidget(_scroll, 1);
    if (!_narrow) {
        // The window width picks the bounds of the side list, and content that needs more raises
        // them. At a width of 1000 the bounds are 200 and 320; content needing 230 makes them 230
        // and 320. At 1200 they are 250 and 350, and content needing 360 raises both to 360, which
        // fixes the width.
        const double width = w ? w->width() : 1400;
        _side = new BillStatFilterList(true, content);
        _side->setObjectName(QStringLiteral("stat_side_filters"));
        const auto [low, high] = width < 500 ? std::pair { 200, 300 }
            : width < 1100                   ? std::pair { 200, 320 }
                                             : std::pair { 250, 350 };
        // Never narrower than its own content, which would be cut at the right.
        const int content = _side->widget() ? _side->widget()->minimumSizeHint().width() : 0;
        _side->setMinimumWidth(std::max(low, content));
        _side->setMaximumWidth(std::max(high, content));
        h->addWidget(_side);
    }
    bodyColumn->addWidget(content, 1);
    _frame->addWidget(_body, 1);
}

void BillStatPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const QWidget *w = window();
    const bool narrow = isNarrowLayout(w ? QSizeF(w->size()) : QSizeF(size()));
    // buildFrame replaces the bar and the body, so it runs only when the layout kind changes and
    // not for each step of a drag. It updates _narrow itself.
    if (narrow != _narrow)
        buildFrame();
}

// Replaces everything below the summary grid with widgets made from _statistics. It loads nothing,
// so it can be called whenever a setting, the side or the book filter changes.
void BillStatPage::rebuildRows()
{
    for (QWidget *w : std::as_const(_dynamic)) {
        _rows->removeWidget(w);
        w->deleteLater();
    }
    // The list must not keep the old pointers: applyLoading walks it at the end of this method and
    // later on, when those widgets have been deleted.
    _dynamic.clear();
    const TimeRangeStatistics &s = _statistics;
    _hint->setVisible(
        StatPageRules::showsBookRangeHint(statFilters().dateFilter(), statFilters().bookFilter()));
    TextStyle small = currentTheme().text(TextRole::BodySmall);
    _hint->setFont(small.font());
    // The currency list follows each result.
    if (_appBar) {
        _frame->removeWidget(_appBar);
        _appBar->hide();
        _appBar->deleteLater();
        _appBar = buildAppBar();
        _frame->insertWidget(0, _appBar);
    }

    // The fixed rows are the hint at 0, the loading view at 1 and _topItems at 2, so the first new
    // widget goes to 3, the next to 4, and the final stretch moves down. The order of the add
    // calls is thus the order on screen.
    int at = _rows->indexOf(_topItems) + 1;
    auto add = [&](QWidget *w) {
        _rows->insertWidget(at++, w);
        _dynamic << w;
    };

    // The period chart.
    if (s.hasTimeGroupStats()) {
        // Years are tested first, then months, and days are what remains. The yearly chart opens
        // with all series, the other two with the side that chartSide picks for this result.
        ChartWrapperFields f;
        f.dateFilter = statFilters().dateFilter();
        f.bookFilter = statFilters().bookFilter();
        f.rows = s.timeGroupStats;
        if (s.hasTimeGroupOfYear()) {
            f.initialType = charttype::kAll;
            add(new YearChartWrapper(f, _column));
        } else {
            f.initialType = StatPageRules::chartSide(s);
            if (s.hasTimeGroupOfMonth())
                add(new MonthChartWrapper(f, _column));
            else
                add(new DailyChartWrapper(f, _column));
        }
    }
    // Members.
    if (s.memberStats && s.memberStats->size() >= 2) {
        // With fewer than two members there is no split to show, and the pie is left out.
        QPointer self = this;
        add(new MemberPieChartWrapper(
            s,
            [self](const MemberStat &m, int side) {
                if (self)
                    StatPageActions::openMember(self, m, side);
            },
            _column));
    }
    // Categories.
    if (StatPageRules::hasCategories(s, _statType)) {
        QPointer self = this;
        // Tells the pie whether both sides have categories, or just the one being shown.
        const bool both = StatPageRules::hasCategories(s, 0) && StatPageRules::hasCategories(s, 1);
        add(new CategoryPieChartWrapper(
            both, _statType, s,
            [self](int type) {
                if (self)
                    QTimer::singleShot(0, self, [self, type] {
                        if (self)
                            self->setStatType(type);
                    });
            },
            _column));
        // The ranking rows share one container without gaps, so the spacing of the column falls
        // around the whole block and not between its rows.
        auto *ranking = new QWidget(_column);
        auto *rc = new QVBoxLayout(ranking);
        rc->setContentsMargins(0, 0, 0, 0);
        rc->setSpacing(0);
        // Dereferenced without a check here: the hasCategories test around this block has to cover
        // the same side.
        const auto &list = *StatPageRules::categories(s, _statType);
        const double total = _statType != 0 ? s.getTotalIncome() : s.getTotalSpend();
        for (size_t i = 0; i < list.size(); ++i) {
            CategoryStatWidget::Fields f;
            f.stat = list[i];
            f.type = _statType;
            f.value = list[i].getValue();
            f.total = total;
            f.index = int(i);
            f.isLast = i + 1 == list.size();
            f.onTap = [self](const CategoryStat &stat, int rank) {
                if (self)
                    self->_onClickCateStatLayout(stat, rank);
            };
            f.currencyFilter = statFilters().currencyFilter();
            // The earlier value is looked up by category id; an entry without a category passes no
            // id.
            f.lastValue = StatPageRules::previousValue(
                s, _statType, list[i].category ? list[i].category->id : std::nullopt);
            f.showMoM = _showMoM;
            rc->addWidget(new CategoryStatWidget(f, ranking));
        }
        add(ranking);
    }
    // The period table.
    if (const auto header = StatPageRules::tableHeader(s)) {
        auto *table = new QWidget(_column);
        table->setObjectName(QStringLiteral("stat_period_table"));
        auto *tc = new QVBoxLayout(table);
        tc->setContentsMargins(0, 0, 0, 0);
        tc->setSpacing(0);
        tc->addWidget(new DailyStatDetailHeaderLayout(header->first, header->second, table));
        const auto &groups = *s.timeGroupStats;
        QPointer self = this;
        for (size_t i = 0; i < groups.size(); ++i) {
            // Each row and its tap handler share ownership of the entry, so a tap still has valid
            // data after onGetData has replaced _statistics.
            const std::shared_ptr<TimeGroupStat> stat = groups[i];
            tc->addWidget(new StatDetailRowWidget(
                stat,
                [self, stat] {
                    if (self)
                        self->onTimeRow(stat);
                },
                i + 1 == groups.size(), statFilters().currencyFilter(), table));
        }
        add(table);
    }
    if (s.bills && !s.bills->isEmpty()) {
        auto *link = new bill_stat_page::Link(_column);
        QPointer self = this;
        link->setOnTap([self] {
            // The period is read at the time of the tap, not when the link was built.
            if (self)
                StatPageActions::openByDate(self, statFilters().dateFilter());
        });
        add(link);
    }
    add(new ResponsiveListFooter(false, _column));
    // Comes last because new widgets would otherwise show: a rebuild during a load, for instance
    // after a change of the book filter, has to leave them hidden.
    applyLoading();
}

bool BillStatPage::loading() const
{
    return StatPageRules::showsLoading(_shownPeriod, statFilters().dateFilter());
}

void BillStatPage::applyLoading()
{
    const bool wait = loading();
    _loadingView->setVisible(wait);
    _topItems->setVisible(!wait);
    // The hint is only hidden here. Showing it is up to rebuildRows, which sets it before calling
    // this method.
    if (wait)
        _hint->setVisible(false);
    for (QWidget *w : std::as_const(_dynamic))
        w->setVisible(!wait);
}

void BillStatPage::onTimeRow(const std::shared_ptr<TimeGroupStat> &stat)
{
    if (!stat || stat->isAverage)
        return;
    // The concrete type of the entry decides the span: a MonthStat with year 2024 and month 3
    // opens the bills of March 2024. Averages have no span of their own and were turned away
    // above, and an entry of another type opens nothing.
    DateFilter f;
    if (auto *d = dynamic_cast<DayStat *>(stat.get()))
        f.setSingleDayFilter(d->time);
    else if (auto *m = dynamic_cast<MonthStat *>(stat.get()))
        f.setMonthFilter(m->year, m->month);
    else if (auto *y = dynamic_cast<YearStat *>(stat.get()))
        f.setYearFilter(y->year);
    else
        return;
    StatPageActions::openByDate(this, f);
}

void BillStatPage::_onClickCateStatLayout(const CategoryStat &stat, int rank)
{
    // Null when the entry has no category; such an entry skips the special cases and goes on to
    // the sub-list or the bill list.
    const Category *c = stat.category ? &*stat.category : nullptr;
    if (c && c->isSpecialType) {
        const int code = c->type;
        const QString name = c->name.value_or(QString());
        if (code == 10021)
            StatPageActions::openFee(this, true, QStringLiteral("含手续费账单"));
        else if (code == 10023 || code == 20023)
            StatPageActions::openRefundDiff(this, name);
        else if (code == 20022)
            StatPageActions::openBxManage(this, 1);
        else if (code == -10024)
            StatPageActions::openByType(this, Bill::InterestExpense, name);
        else if (code == -20024)
            StatPageActions::openByType(this, Bill::InterestIncome, name);
        // Special categories end here even when their code matches none of the cases, so they do
        // not reach the ordinary category list.
        return;
    }
    if (stat.hasSubList()) {
        QPointer self = this;
        // Declared as std::function and not as a plain lambda, since the value travels in a
        // QVariant and the receiver can only take it out by a type it can name. A tap in the sheet
        // goes straight to the bill list, without another look for sub-entries.
        const std::function<void(const CategoryStat &)> onTap = [self](const CategoryStat &sub) {
            if (self)
                self->_showBillListByCategory(sub);
        };
        // The sheet gets the settings as they are now. Without a currency filter it receives an
        // invalid QVariant, not an empty filter.
        NamedRoutes::push(Routes::kSubCateStatListSheetV2,
            { { QStringLiteral("categoryStat"), QVariant::fromValue(stat) },
                { QStringLiteral("colorIndex"), rank }, { QStringLiteral("showMoM"), _showMoM },
                { QStringLiteral("currencyFilter"),
                    statFilters().currencyFilter() ? QVariant::fromValue(*statFilters().currencyFilter())
                                                   : QVariant() },
                { QStringLiteral("onTap"), QVariant::fromValue(onTap) } },
            this);
        return;
    }
    _showBillListByCategory(stat);
}

void BillStatPage::_showBillListByCategory(const CategoryStat &stat)
{
    StatPageActions::openByCategory(this, stat);
}

void BillStatPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

void registerBillStatPageRoutes()
{
    // Only the recipe is stored here; a page is created each time the route is built, with its
    // period taken from the arguments of that call.
    NamedRoutes::define(Routes::kBillStat, [](const QVariantMap &args) {
        return pageRoute(Routes::kBillStat, new BillStatPage(StatPageRules::initialPeriod(args)));
    });
}
