// The bill tab's head cards and its app bar.
#include "ui/home/mobile/home_bill_head_items.h"

#include "core/async/fire_and_forget.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/home_side_texts.h"
#include "core/home_page/home_time_provider.h"
#include "core/l10n/language_provider.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/home/budget/budget_entry_for_mobile.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/home/mobile/content_state.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_top_glass.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/home/side/bao_xiao_entry_widget.h"
#include "ui/home/weekly/weekly_entry_widget.h"
#include "ui/homeactive/vip_activity_widget_in_main.h"
#include "ui/navigator/named_routes.h"
#include "ui/sync/sync_entry_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/monthpicker/dv_y_month_year_picker_v2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

using HomeMobileRules::AppBarActions;
using HomeMobileRules::appBarActions;
using HomeMobileRules::kBaoXiao;
using HomeMobileRules::kBudget;
using HomeMobileRules::kEmptyHint;
using HomeMobileRules::kLoginTips;
using HomeMobileRules::kPeriodHeader;
using HomeMobileRules::kSyncEntry;
using HomeMobileRules::kWeekly;

namespace {
constexpr int kLoginCardHeight = 52;
constexpr int kLoginTextLeft = 16;
// Wider than the left inset because the chevron is painted in it: centred 22 px from the right
// edge, while wrapped text stops at 40 px.
constexpr int kLoginTextRight = 40;
constexpr int kLoginTextVertical = 12;
constexpr int kHeadGap = 12;

// `size` is the nominal icon box, not the drawn extent. At 18 the pen is 2 px wide and the arrow
// spans 9 by 4.5 px, centred on `c`.
void paintChevronDown(QPainter &p, const QPointF &c, double size, const QColor &color)
{
    p.setPen(QPen(color, size / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double a = size * 0.25;
    p.drawPolyline(QPolygonF { c + QPointF(-a, -a / 2), c + QPointF(0, a / 2), c + QPointF(a, -a / 2) });
}

void paintChevronRight(QPainter &p, const QPointF &c, double size, const QColor &color)
{
    p.setPen(QPen(color, size / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double a = size * 0.25;
    p.drawPolyline(QPolygonF { c + QPointF(-a / 2, -a), c + QPointF(a / 2, 0), c + QPointF(-a / 2, a) });
}

} // namespace

HomeLoginTipsCard::HomeLoginTipsCard(QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(QStringLiteral("home_login_tips"), S::login_tip_without_login_hint());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only a starting height; the width is not settled yet, and resizeEvent raises the height once
    // the text can be measured.
    setFixedHeight(kLoginCardHeight);
    setOnTap([this] { NamedRoutes::push(Routes::kLoginV2, {}, this); });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize HomeLoginTipsCard::sizeHint() const
{
    return { 320, kLoginCardHeight };
}

// Measures the hint wrapped to the width left between the insets. At 320 px wide the text gets 264
// px; if it wraps to 40 px high the card needs 40 + 24 = 64, while a single 20 px line stays at
// the minimum of 52. The font, insets and wrap flag must match those in paintEvent, or the text is
// cut.
int HomeLoginTipsCard::neededHeight(int width) const
{
    const QFontMetrics fm(currentTheme().font(TextRole::BodyMedium));
    // The max keeps the wrap width positive when the card is narrower than its insets, and the
    // 10000 leaves the height unbounded in practice.
    const QRect need
        = fm.boundingRect(QRect(0, 0, std::max(1, width - kLoginTextLeft - kLoginTextRight), 10000),
            Qt::AlignLeft | Qt::TextWordWrap, S::login_tip_without_login_hint());
    return std::max(kLoginCardHeight, need.height() + 2 * kLoginTextVertical);
}

void HomeLoginTipsCard::resizeEvent(QResizeEvent *e)
{
    DVTappable::resizeEvent(e);
    // setFixedHeight leads to another resize event. The needed height depends on the width alone,
    // so the second pass finds it already met and the recursion stops.
    if (const int h = neededHeight(width()); h != height())
        setFixedHeight(h);
}

void HomeLoginTipsCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, cardBgColorV2(theme));
    p.setFont(theme.font(TextRole::BodyMedium));
    p.setPen(primaryTextColorV2(theme));
    // Wrapped rather than cut: a longer language needs a second line.
    const QRect text = rect().adjusted(kLoginTextLeft, 0, -kLoginTextRight, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, S::login_tip_without_login_hint());
    paintChevronRight(p, QPointF(width() - 22, height() / 2.0), 18, secondaryTextColorV2(theme));
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::AccentV2), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
}

// The title is built from the member because the parameter has been moved from by then. Members
// initialise in declaration order, so `_period` has to stay declared before `_title`.
HomeBillDateButton::HomeBillDateButton(DateFilter period, QWidget *parent)
    : DVTappable(parent)
    , _period(std::move(period))
    , _title(HomeBillSubPageV2::_buildDateTitle(_period))
{
    setSemantics(QStringLiteral("home_month_selector"), S::a11y_current_month());
    setAccessibleDescription(_title);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The period's title is written in the interface language.
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, [this] {
        _title = HomeBillSubPageV2::_buildDateTitle(_period);
        setSemantics(QStringLiteral("home_month_selector"), S::a11y_current_month());
        setAccessibleDescription(_title);
        // A new language can change the title's width, so the layout must ask for the size hint
        // again; the repaint is still needed when the size happens to stay the same.
        updateGeometry();
        update();
    });
    // The pick goes to the shared time provider and leaves this button's `_period` alone. A new
    // period is shown by a new button, which rebuildAppBar makes from the provider's value.
    setOnTap([this] {
        YMonthYearPickerV2Options o;
        o.showRangeConfig = true;
        fireAndForget(showYMonthYearPickerV2(
                          this, _period, [](const DateFilter &picked) { homeTimeProvider().set(picked); }, o),
            "home month picker");
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// Used by both sizeHint and paintEvent so that the measured and the drawn text agree. It hides
// QWidget::font(), so a call through a QWidget pointer gets the widget's own font instead.
QFont HomeBillDateButton::font() const
{
    TextStyle t = currentTheme().text(TextRole::BodyLarge);
    t.weight = 500;
    return t.font();
}

QSize HomeBillDateButton::sizeHint() const
{
    // From left to right: 15 px inset, the title, 4 px slack, 2 px gap, 18 px chevron, 10 px
    // inset. paintEvent repeats these numbers, so change both together.
    const QFontMetrics fm(font());
    // A little slack: elision measures a hair wider than the advance.
    return { 15 + fm.horizontalAdvance(_title) + 4 + 2 + 18 + 10, std::max(36, fm.height() + 8) };
}

void HomeBillDateButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    paintHomeGlass(p, rect(), std::min(20.0, height() / 2.0), 0.7);
    const QColor ink = primaryTextColorV2(theme);
    const QFont f = font();
    p.setFont(f);
    p.setPen(ink);
    // Takes away everything but the title and its slack. A title 80 px wide gives a hint of 129,
    // which leaves 84 px here, so nothing is elided; a narrower button shortens the title and
    // keeps the chevron whole. The max guards against a negative width.
    const int textWidth = std::max(0, width() - 15 - 2 - 18 - 10);
    const QRect text(15, 4, textWidth, height() - 8);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(f).elidedText(_title, Qt::ElideRight, textWidth));
    paintChevronDown(p, QPointF(15 + textWidth + 2 + 9, height() / 2.0), 18, ink);
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::AccentV2), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0, height() / 2.0);
    }
}

// ---- the bill tab's head cards

QWidget *HomeBillSubPageV2::headCard(int kind) const
{
    // A kind that is not on show gives null, which callers can pass straight to qobject_cast and
    // test once.
    for (const auto &[k, w] : _headCards)
        if (k == kind)
            return w;
    return nullptr;
}

// Builds one card for a kind from the current month data. No parent is passed to the cards here;
// rebuildHead adds them to the head layout, which takes care of parenting, so any other caller has
// to place the result itself.
QWidget *HomeBillSubPageV2::makeHeadCard(int kind)
{
    // The day list can be absent, and then the reimbursement figures below fall back to 0.
    const StatSet *stats = _monthData->dayList ? &_monthData->dayList->statSet() : nullptr;
    // The header's tap callback outlives this call, so it holds a guarded pointer and does nothing
    // once the page is gone.
    QPointer<HomeBillSubPageV2> self = this;
    switch (kind) {
    case kPeriodHeader: {
        auto *header = new MainBillListTopHeaderMobile(
            _monthData,
            [self] {
                if (self)
                    self->onHeaderTap();
            },
            true);
        header->setObjectName(QStringLiteral("home_period_header"));
        return header;
    }
    case kLoginTips:
        return new HomeLoginTipsCard;
    case kSyncEntry: {
        auto *sync = new SyncEntryWidget(true);
        sync->setObjectName(QStringLiteral("home_sync_entry"));
        return sync;
    }
    case kBudget:
        return new BudgetEntryForMobile;
    case kWeekly:
        return new WeeklyEntryWidget(true);
    case kBaoXiao: {
        BaoXiaoEntryWidget::Options o;
        o.total = stats ? stats->totalBaoXiao : 0;
        o.unreimbursed = stats ? stats->notBaoXiao : 0;
        o.period = _monthData->dateFilter;
        o.isV2 = true;
        auto *bx = new BaoXiaoEntryWidget(o);
        bx->setObjectName(QStringLiteral("home_baoxiao_entry"));
        return bx;
    }
    case kEmptyHint: {
        auto *empty = new MainBillListEmptyWidget;
        empty->setObjectName(QStringLiteral("home_bill_empty"));
        return empty;
    }
    // An unknown kind still yields a widget, so rebuildHead can add and record the result without
    // a null check.
    default: {
        auto *other = new QLabel(QStringLiteral("--"));
        return other;
    }
    }
}

// Works out which kinds belong in the head, then either refreshes the cards in place or replaces
// the whole set. Reusing the cards when the kinds and their order are unchanged keeps the widgets
// and whatever state they hold.
void HomeBillSubPageV2::rebuildHead()
{
    const StatSet *stats = _monthData->dayList ? &_monthData->dayList->statSet() : nullptr;
    // A month whose size is not known yet counts as 0 here, the same as an empty one.
    const QList<int> next = HomeMobileRules::headItems(SessionContext::instance().signedIn(),
        _monthData->size().value_or(0), stats ? stats->baoxiaoWithRefund : 0);
    // The second test keeps a head with no cards built from being taken as up to date just because
    // the lists compare equal.
    if (next == _headItems && !_headCards.isEmpty()) {
        updateHeadCards();
        return;
    }
    _headItems = next;
    for (const auto &[k, w] : _headCards) {
        // A card may be the sender of what rebuilds: it goes later.
        _headLayout->removeWidget(w);
        // Deletion waits for the event loop, and a card out of the layout would keep being painted
        // at its old place until then.
        w->hide();
        w->deleteLater();
    }
    // Dropped at once so that headCard cannot return a card that is waiting to be deleted.
    _headCards.clear();
    for (const int kind : _headItems) {
        QWidget *card = makeHeadCard(kind);
        _headLayout->addWidget(card);
        _headCards.append({ kind, card });
        // The activity card follows the sync entry.
        if (kind == kSyncEntry) {
            // This card is recorded under its own kind and is not in `_headItems`, so the two
            // lists can differ in length: a sync entry and a budget make two items but three
            // cards. Compare kinds with `_headItems`, never by counting cards.
            auto *activity = new VipActivityWidgetInMain(true);
            _headLayout->addWidget(activity);
            _headCards.append({ VipActivityWidgetInMain::kHeadKind, activity });
        }
    }
    // No gap after a card that takes no room.
    _headLayout->setSpacing(kHeadGap);
}

// Pushes new figures into the period header, the reimbursement card and the sync entry, skipping
// those not on show. The other cards get nothing from here, so a card that starts to depend on the
// month data needs a branch of its own.
void HomeBillSubPageV2::updateHeadCards()
{
    const StatSet *stats = _monthData->dayList ? &_monthData->dayList->statSet() : nullptr;
    if (auto *header = qobject_cast<MainBillListTopHeaderMobile *>(headCard(kPeriodHeader)))
        header->setList(_monthData);
    if (auto *bx = qobject_cast<BaoXiaoEntryWidget *>(headCard(kBaoXiao))) {
        // Filled the same way as in makeHeadCard; a field added in one place must be added in the
        // other, or the card changes after its first refresh.
        BaoXiaoEntryWidget::Options o;
        o.total = stats ? stats->totalBaoXiao : 0;
        o.unreimbursed = stats ? stats->notBaoXiao : 0;
        o.period = _monthData->dateFilter;
        o.isV2 = true;
        bx->setOptions(o);
    }
    if (auto *sync = qobject_cast<SyncEntryWidget *>(headCard(kSyncEntry)))
        sync->rebuild();
}

// With the minimal bottom navigation the statistics open as a pushed page; otherwise the home
// switches to its page at index 1. Without a mobile home the tap does nothing.
void HomeBillSubPageV2::onHeaderTap()
{
    if (HomeSwitchProviders::instance().minimalBottomNavigationProvider.value()) {
        fireAndForget(_openStatisticsPage(), "home statistics page");
        return;
    }
    if (ContentState *home = homeV2MobileKey())
        home->setCurrentPage(1);
}

// ---- the app bar

QString HomeBillSubPageV2::_buildDateTitle(const DateFilter &period)
{
    // The date button calls this without a page object, at construction and again on a language
    // change, so it can rely on nothing but the period.
    return monthChooserTitle(period);
}

QWidget *HomeBillSubPageV2::_buildBlurDateButton(const DateFilter &period)
{
    return new HomeBillDateButton(period);
}

QWidget *HomeBillSubPageV2::_buildBlurActionButtons(bool minimalNavigation, bool assetSwitch)
{
    // The two switches are turned into visible buttons here, once; a later change of either shows
    // only after the bar is rebuilt.
    const AppBarActions shown = appBarActions(minimalNavigation, assetSwitch);
    QPointer<HomeBillSubPageV2> self = this;
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("home_bill_actions"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    auto *glass = new HomeTopGlassContainer(18, 8);
    // The label serves as both the button's text and its semantics, while the id stays the same in
    // every language.
    const auto button = [](const QString &icon, const QString &label, const QString &id,
                            std::function<void()> tap, int size = 26) {
        auto *b = new HomeTopGlassIconButton(icon, std::move(tap), label, size);
        b->setSemantics(id, label);
        return b;
    };
    glass->row()->addWidget(button(QStringLiteral("assets/nav/search.svg"), S::search_title(),
        QStringLiteral("home_search_button"), [self] { NamedRoutes::push(Routes::kSearch, {}, self); }));
    glass->row()->addSpacing(4);
    glass->row()->addWidget(button(QStringLiteral("assets/nav/calendar.svg"), S::calendar_hub_title(),
        QStringLiteral("home_calendar_button"), [self] {
            // Read at the tap, not when the bar is built, so the calendar opens on the period
            // chosen by then.
            const DateFilter now = homeTimeProvider().value();
            NamedRoutes::push(Routes::kCalendarHub,
                { { QStringLiteral("year"), now.year }, { QStringLiteral("month"), now.month } }, self);
        }));
    if (shown.statistics) {
        glass->row()->addSpacing(4);
        glass->row()->addWidget(button(QStringLiteral("assets/tab/stat.svg"), S::stat_title(),
            QStringLiteral("home_statistics_button"), [self] {
                // The page is checked first because the coroutine is a member and would run on a
                // destroyed object.
                if (self)
                    fireAndForget(self->_openStatisticsPage(), "home statistics page");
            }));
    }
    row->addWidget(glass, 0, Qt::AlignVCenter);
    if (shown.mine) {
        row->addSpacing(8);
        auto *mineBox = new HomeTopGlassContainer(19, 0, 38);
        mineBox->row()->addWidget(button(
            QStringLiteral("assets/tab/mine.svg"), S::mine_title(), QStringLiteral("home_mine_button"),
            [self] {
                if (self)
                    fireAndForget(self->_openMinePage(), "home mine page");
            },
            24));
        row->addWidget(mineBox, 0, Qt::AlignVCenter);
    }
    return box;
}

// Replaces the bar instead of updating it, reading the period and both switches afresh, so a
// change in any of them needs a call here to be seen.
void HomeBillSubPageV2::rebuildAppBar()
{
    auto &switches = HomeSwitchProviders::instance();
    if (_appBar) {
        _appBar->hide();
        // A rebuild may start from a handler of a button in the old bar, so that bar has to
        // survive until control is back in the event loop. Hidden, it takes no room beside the new
        // one in the meantime.
        _appBar->deleteLater();
    }
    SubAppBarOptions o;
    o.titleSpacing = 12;
    o.leading = _buildBlurDateButton(homeTimeProvider().value());
    _appBar = subAppBar(QString(),
        { _buildBlurActionButtons(
            switches.minimalBottomNavigationProvider.value(), switches.assetSwitchProvider.value()) },
        o, _appBarSlot);
    // The slot must already have its layout when this runs.
    _appBarSlot->layout()->addWidget(_appBar);
}

QCoro::Task<> HomeBillSubPageV2::_openStatisticsPage()
{
    // The period is taken as the page opens. It travels as a DateFilter inside a QVariant, so the
    // receiver has to unpack that same type.
    QVariantMap args { { QStringLiteral("dateFilter"), QVariant::fromValue(homeTimeProvider().value()) },
        { QStringLiteral("showBack"), true } };
    // The task finishes when the pushed page hands back its result, which is dropped; callers that
    // do not wait start it through fireAndForget.
    co_await NamedRoutes::pushForResult(Routes::kHomeStatSubV2, args, this);
}

QCoro::Task<> HomeBillSubPageV2::_openMinePage()
{
    // Unlike the statistics page, this one is given no period.
    QVariantMap args { { QStringLiteral("showBack"), true } };
    co_await NamedRoutes::pushForResult(Routes::kHomeMineSubV2, args, this);
}
