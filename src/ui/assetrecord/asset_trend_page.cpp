/*
 * Shows balance sheets over a period as a chart, a notice and a list of cards, with date controls
 * in the app bar. The presenter holds the date filter, the loading flag and the sheets; its
 * onChanged callback leads to rebuild, which copies that state into the widgets. A new period
 * passes through setDateFilter, which stores it, redraws and starts a database read, while a new
 * mode only redraws. The constructor calls initState after all widgets are made, and the
 * destructor calls dispose.
 */
#include "ui/assetrecord/asset_trend_page.h"

#include "assetrecord/data/balance_sheet_colors.h"
#include "assetrecord/setup/asset_record_setup.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/assetrecord/asset_value_chart.h"
#include "ui/assetrecord/balance_sheet_views.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/statistics/controls/date_filter_pick_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/monthpicker/date_filter_drawer.h"
#include "ui/widget/monthpicker/end_drawer_frame.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/dv_refresh_indicator.h"
#include "ui/widget/row_click_list_view.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace trend_page_detail {
// Per-user flag, stored when the tips sheet is confirmed. It reads as false until then, which
// keeps the notice on the page.
const QString kTipsKey = QStringLiteral("asset_trend_tipsv4_3");

// A rounded card on the card colour.
class TrendCard : public QWidget {
public:
    using QWidget::QWidget;
    // May stay empty, as it does for the chart card; clicks then have no effect.
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(rect(), 10, 10);
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (onTap)
            onTap();
    }
};

} // namespace trend_page_detail

// A label is made only when both ends are set and the filter is not the one isThis2Year
// recognises; in the other cases the result is empty.
std::optional<QString> assetTrendBarTitle(const DateFilter &filter)
{
    if (!filter.start || !filter.end || filter.isThis2Year())
        return std::nullopt;
    return DateTimeExtension::formattedMonth(*filter.start) + QStringLiteral(" ~ ")
        + DateTimeExtension::formattedMonth(*filter.end);
}

// For net assets the sign of the liabilities does not matter: assets of 1000 with liabilities of
// 300 or -300 both give 700. Mode 3 returns the liabilities with the sign they are stored with,
// and any mode other than 1 and 3 counts as net assets.
double assetTrendValue(const BalanceSheet &sheet, int mode)
{
    switch (mode) {
    case 1:
        return sheet.totalAsset;
    case 3:
        return sheet.totalLiability;
    default:
        return sheet.totalAsset - std::fabs(sheet.totalLiability);
    }
}

AssetTrendPage::AssetTrendPage(std::shared_ptr<BalanceSheet> sheet, bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _presenter(new AssetTrendPresenter(std::move(sheet), this))
{
    using namespace trend_page_detail;
    setObjectName(QStringLiteral("asset_trend_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<AssetTrendPage> self = this;

    // The two holders enter the app bar once and stay there. rebuildDateBar later swaps only what
    // is inside them, so the app bar itself need not be built again.
    _dateBarHolder = new QWidget;
    auto *trow = new QHBoxLayout(_dateBarHolder);
    trow->setContentsMargins(0, 0, 0, 0);
    _filterHolder = new QWidget;
    auto *frow = new QHBoxLayout(_filterHolder);
    frow->setContentsMargins(0, 0, 0, 0);

    // Made this early because the app bar needs it as its scroll area; it joins the layout further
    // down.
    auto *list = new RowClickListView(this);
    _list = list;
    DVAppBarOptions bar;
    bar.titleWidget = _dateBarHolder;
    bar.centerTitle = true;
    bar.withDivider = false;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    bar.actions << _filterHolder;
    // Decided once, while the page is built; a later change of the session does not add or remove
    // the button.
    if (SessionContext::instance().signedIn())
        bar.actions << new DVRefreshAppBarButton(
            [self] {
                if (self)
                    fireAndForget(self->_presenter->refreshFromAPI(), "asset trend refresh");
            },
            QStringLiteral("asset_trend_refresh"));
    bar.actions << AssetHelpDoc::barButton(
        QStringLiteral("asset_trend_help"),
        [] { return AssetHelpDoc::pathUrl(QString::fromLatin1(AssetHelpDoc::kBalanceSheetRulesPath)); },
        S::asset_line_see_rules());
    col->addWidget(DVAppBar::build(bar, this));

    auto *body = new QWidget(this);
    auto *bcol = new QVBoxLayout(body);
    bcol->setContentsMargins(12, 12, 12, 0);
    bcol->setSpacing(12);
    auto *chartCard = new TrendCard(body);
    chartCard->setObjectName(QStringLiteral("asset_trend_chart_card"));
    auto *ccol = new QVBoxLayout(chartCard);
    ccol->setContentsMargins(12, 12, 12, 12);
    auto *modes = new QHBoxLayout;
    // The order is that of the buttons on screen, not of the numbers. The numbers are the modes
    // assetTrendValue understands, and the first entry, 2, is also the page's initial mode.
    const std::pair<int, QString> modeList[]
        = { { 2, S::balance_sheet_balance() }, { 1, S::asset_total_amount() }, { 3, S::asset_total_debt() } };
    for (const auto &[m, text] : modeList) {
        const int mode = m;
        auto *b = DVBtnV2::secondaryTonal(text, [self, mode] {
            if (self)
                self->setMode(mode);
        });
        b->setObjectName(QStringLiteral("asset_trend_mode_%1").arg(mode));
        // rebuild reads the mode back from this property to find the button to disable, so the
        // order of _modeButtons carries no meaning.
        b->setProperty("trendMode", mode);
        _modeButtons << b;
        modes->addWidget(b, 1);
    }
    ccol->addLayout(modes);
    _chart = new AssetValueChartWidget(chartCard);
    _chart->setObjectName(QStringLiteral("asset_trend_chart"));
    _chart->setRatio(2.4);
    ccol->addWidget(_chart);
    // One label for two cases, filled in by rebuild: a load in progress and a period without data.
    _status = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), chartCard);
    _status->setAlignment(Qt::AlignCenter);
    ccol->addWidget(_status);
    bcol->addWidget(chartCard);

    auto *notice = new TrendCard(body);
    notice->setObjectName(QStringLiteral("asset_trend_notice"));
    auto *ncol = new QVBoxLayout(notice);
    ncol->setContentsMargins(12, 10, 12, 10);
    ncol->addWidget(themedLabel(S::asset_record_tips_debtloan_no_finish_date(),
        textStyleOf(TextRole::BodyMedium, 14, 600), textRoleColor(TextRole::BodyMedium)));
    auto *hint = themedLabel(S::asset_record_tips_debtloan_no_finish_date_hint(),
        textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    hint->setWordWrap(true);
    ncol->addWidget(hint);
    notice->onTap = [self] {
        if (self)
            self->showNoticeTips();
    };
    _notice = notice;
    bcol->addWidget(notice);

    _model = new BalanceSheetListModel(this);
    list->setObjectName(QStringLiteral("asset_trend_sheets"));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are as wide as the viewport, also once a scroll bar narrows it.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->setModel(_model);
    list->setItemDelegate(new BalanceSheetCardDelegate(_model, list));
    // A row past the end of the current sheets is ignored, and so is a sheet whose isSet() is
    // false. The position is tested against a card rectangle that starts at 0, 0 of the row, so a
    // click beside the card opens nothing.
    list->onClick = [self](int row, QPoint pos) {
        if (!self || row >= int(self->_model->sheets().size()))
            return;
        const auto sheet = self->_model->sheets()[row];
        if (sheet->isSet()
            && balanceSheetCardRect(QRectF(0, 0, self->_list->viewport()->width(), 200)).contains(pos))
            BalanceSheetDetailPage::start(self, sheet);
    };
    bcol->addWidget(list, 1);
    col->addWidget(body, 1);

    DVRefreshIndicatorOptions pull;
    // Awaiting the refresh keeps this task unfinished for as long as the request runs, instead of
    // ending at once.
    pull.onRefresh = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_presenter->refreshFromAPI();
    };
    new DVRefreshIndicator(_list, std::move(pull));

    // Connected before the first load is queued below, so the result of that load reaches the
    // page.
    _presenter->onChanged = [self] {
        if (self)
            self->rebuild();
    };
    // The filter icon's tint is the theme's: a new theme draws the bar anew
    // once its 200 ms change has ended.
    connect(&ThemeState::instance(), &ThemeState::themeIdChanged, this, [this] {
        QTimer::singleShot(250, this, [this] {
            // The filter is still the same after a theme change, so without this mark
            // rebuildDateBar would return early and keep the old tint.
            _dateBarStale = true;
            rebuildDateBar();
        });
    });
    // Has to come after all widgets and the model are made, since it uses them without null
    // checks. It shows what the presenter holds before any load has run.
    rebuild();
    initState();
    // The load waits for the event loop, so the constructor's caller gets a finished page first.
    // This first read passes true to refreshFromDB; the later ones in this class pass false.
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->_presenter->refreshFromDB(true), "asset trend load");
        });
}

AssetTrendPage::~AssetTrendPage()
{
    dispose();
}

void AssetTrendPage::start(QWidget *context, std::shared_ptr<BalanceSheet> sheet)
{
    if (!UserApiConfigs::isAssetRecordOpened())
        return;
    // The route puts the set-up first while it was never done.
    NamedRoutes::push(
        Routes::kAssetTrend, { { QStringLiteral("sheet"), QVariant::fromValue(std::move(sheet)) } }, context);
}

// Lets other code ask for a reload through the event's name. The event's value is ignored, and the
// handler does nothing once the page is gone.
EventMap AssetTrendPage::initEventBus()
{
    QPointer<AssetTrendPage> self = this;
    return { { QStringLiteral("asset_trend.refresh"), [self](const QVariant &) {
                  if (self)
                      fireAndForget(self->_presenter->refreshFromDB(false), "asset trend reload");
              } } };
}

// No load is needed: each sheet already holds the totals from which all three series are computed.
void AssetTrendPage::setMode(int mode)
{
    _mode = mode;
    rebuild();
}

// The filter is stored first because both following steps read it from the presenter. The rebuild
// shows the new period in the bar at once; chart and list are drawn from the sheets at hand until
// the presenter reports new ones.
void AssetTrendPage::setDateFilter(const DateFilter &filter)
{
    _presenter->dateFilter = filter;
    rebuild();
    fireAndForget(_presenter->refreshFromDB(false), "asset trend range");
}

void AssetTrendPage::openFilterDrawer()
{
    QPointer<AssetTrendPage> self = this;
    // The callback needs the drawer, but open() returns it only after the callback was handed
    // over. Both sides therefore share this cell, which is filled by the assignment; the QPointer
    // in it turns null if the drawer is destroyed.
    auto drawer = std::make_shared<QPointer<QWidget>>();
    *drawer = DateFilterDrawer::open(this, _presenter->dateFilter, [self, drawer](const DateFilter &chosen) {
        // The drawer is the caller: it closes once this call has returned.
        if (EndDrawerFrame *frame = *drawer ? EndDrawerFrame::of(*drawer) : nullptr)
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
        if (self)
            self->setDateFilter(chosen);
    });
}

// Called by each rebuild, so it returns early while the bar already shows the current filter.
// Start and end are compared besides ==, so that a moved bound is noticed in any case. The first
// call always builds, as _dateBar is still null.
void AssetTrendPage::rebuildDateBar()
{
    const DateFilter &f = _presenter->dateFilter;
    if (_dateBar && !_dateBarStale && _shownFilter == f && _shownFilter.start == f.start
        && _shownFilter.end == f.end)
        return;
    _dateBarStale = false;
    _shownFilter = f;
    // Later, not now: a step of the bar itself rebuilds it.
    for (QWidget *old : { _dateBar, _filterAction }) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    QPointer<AssetTrendPage> self = this;
    DateFilterPickWidget::Fields fields;
    fields.dateFilter = f;
    fields.maxDate = QDateTime::fromSecsSinceEpoch(nowSeconds());
    // Stepping is refused here and again in onFilterChanged while a load runs, so the bar does not
    // start a second load on top of it.
    fields.canSwitch = [self](bool) { return self && !self->_presenter->loading; };
    fields.titleBuilder = assetTrendBarTitle;
    fields.onFilterChanged = [self](const DateFilter &picked) {
        if (self && !self->_presenter->loading)
            self->setDateFilter(picked);
    };
    auto *bar = new DateFilterPickWidget(std::move(fields), _dateBarHolder);
    bar->setObjectName(QStringLiteral("asset_trend_date_bar"));
    _dateBarHolder->layout()->addWidget(bar);
    _dateBar = bar;

    SimpleBarActionOptions o;
    o.svgAsset = QStringLiteral("assets/icons/ic_appbar_filter.svg");
    o.svgSize = 24;
    // Only a filter that is neither a whole year nor a month, such as a custom range, gets the
    // tinted icon.
    if (!f.isYearFilter() && !f.isMonthFilter())
        o.iconColor = currentTheme().color(ColorRole::Secondary);
    o.semanticsIdentifier = QStringLiteral("asset_trend_filter");
    o.semanticsLabel = S::asset_trend_date_range();
    _filterAction = DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->openFilterDrawer();
        },
        o, _filterHolder);
    _filterHolder->layout()->addWidget(_filterAction);
}

// Needs both a debt or loan without an end date in the presenter's data and a user who has not yet
// confirmed the tips.
bool AssetTrendPage::noticeShown() const
{
    return _presenter->hasDebtLoanWithoutEndDate && !KV::getUserBool(trend_page_detail::kTipsKey, false);
}

void AssetTrendPage::showNoticeTips()
{
    BaseTipsListSheetOptions o;
    o.title = S::common_tips();
    o.confirmText = S::common_i_see();
    o.semanticsIdentifier = QStringLiteral("asset_trend_tips_list");
    QPointer<AssetTrendPage> self = this;
    o.onConfirm = [self](BaseTipsListSheet *sheet) {
        // Stored only on confirmation, so leaving the sheet in another way keeps the notice. It
        // comes before rebuild, which reads the flag to hide the notice, and outside the check of
        // self, so it is kept even if the page has gone.
        KV::saveUserBool(trend_page_detail::kTipsKey, true);
        closeRouteOf(sheet);
        if (self)
            self->rebuild();
    };
    const QList<IndexTip> tips { IndexTip(S::asset_record_tips_debtloan_no_finish_date_tips1()),
        IndexTip(S::asset_record_tips_debtloan_no_finish_date_tips2()) };
    SheetOptions sheet;
    sheet.routeName = QStringLiteral("asset_trend_tips");
    fireAndForget(showSheet(this, new IndexTipsListSheet(std::move(o), tips), sheet), "asset trend tips");
}

// Brings every part of the page in line with the presenter and the mode. It keeps no state of its
// own between calls, so it can be run after any change, however small.
void AssetTrendPage::rebuild()
{
    rebuildDateBar();
    std::vector<AssetChartPoint> points;
    // The sheets come newest first, as the list shows them, while the chart runs from left to
    // right in time. Walking backwards turns March, February, January into January, February,
    // March.
    for (auto it = _presenter->sheets.rbegin(); it != _presenter->sheets.rend(); ++it) {
        const QDate d = fromSeconds((*it)->timeInSec).date();
        points.push_back({ QStringLiteral("%1/%2").arg(d.year()).arg(twoDigits(d.month())),
            assetTrendValue(**it, _mode) });
    }
    const AppTheme &theme = currentTheme();
    AssetValueChartLook look;
    look.line = _mode == 3 ? balance_sheet_colors::liability() : balance_sheet_colors::asset();
    QColor grid = theme.color(ColorRole::Hint);
    grid.setAlphaF(0.8);
    look.grid = grid;
    look.axisText = theme.color(ColorRole::SecondaryTextV2);
    look.tooltipBg = Qt::black;
    look.tooltipText = Qt::white;
    look.seriesTitle = _mode == 3 ? S::balance_sheet_liability()
        : _mode == 1              ? S::balance_sheet_asset()
                                  : S::balance_sheet_balance();
    look.pointSize = 6;
    look.areaFill = true;
    // Room for the axis texts. The chart right-aligns its values in the left inset less 6, here 48
    // of 54 pixels. The month labels start 4 below the plot and are 16 high, so they use 20 of the
    // 28 at the bottom.
    look.insetLeft = 30 + 24;
    look.insetBottom = 12 + 16;
    look.insetTop = 12;
    look.insetRight = 12;
    _chart->setPoints(points, look);
    _chart->setVisible(!points.empty());
    // During a reload with data on screen, chart and status are both visible; without points the
    // status stands alone.
    _status->setVisible(points.empty() || _presenter->loading);
    _status->setText(_presenter->loading ? QStringLiteral("…") : S::common_no_data());
    _notice->setVisible(noticeShown());
    for (DVButtonV2 *b : std::as_const(_modeButtons))
        b->setEnabled(b->property("trendMode").toInt() != _mode);
    // The model gets the presenter's own order, not the reversed one made for the chart.
    _model->setSheets(_presenter->sheets);
}

void AssetTrendPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
