/*
 * Builds the desktop home and reloads it when the period, the account or the bills change. build()
 * replaces the app bar and calls buildBody(), which puts either the sign-in invitation or the
 * dashboard column and bill list below it; _bodySignedIn and _bodyInvites record that choice, and
 * bodyOutdated() compares it with the present state. Bus events and period changes go through
 * refreshLater() to autoRefresh(), which loads first and synchronises afterwards. The totals card
 * and the new-bill button follow homeDataProvider() through its changed signal, not through the
 * end of the load.
 */
#include "ui/home/pc/home_page_for_pc.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/home_page/home_budget_refresh_provider.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_page_data_loader.h"
#include "core/home_page/home_time_provider.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/snyc/sync_state.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/home/budget/home_budget_widget_pc.h"
#include "ui/home/calendar/main_bill_list_calendar.h"
#include "ui/home/dashboard/category_pie_chart_dash_board.h"
#include "ui/home/dashboard/daily_bar_chart_dash_board.h"
#include "ui/home/dashboard/dashboard_summary_widget.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/book_entry_for_pc.h"
#include "ui/login/login_tips_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kTotalsMaxWidth = 520;

// The lens is a circle of radius 5 around (-1, -1), so its rim crosses the diagonal at about -1 +
// 3.54 = 2.54. The handle starts at 2.6 and therefore touches the rim without entering the lens.
void paintSearchGlyph(QPainter &p, const QPointF &c, const QColor &color)
{
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(c + QPointF(-1, -1), 5, 5);
    p.drawLine(c + QPointF(2.6, 2.6), c + QPointF(6, 6));
}

// The search field look-alike of the app bar; a tap opens the search page.
class SearchBox : public DVTappable {
public:
    explicit SearchBox(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("home_search_box"), S::common_search());
        setCursor(Qt::PointingHandCursor);
        setOnTap([this] { NamedRoutes::push(Routes::kSearch, {}, this); });
    }
    QSize sizeHint() const override { return { 220, 34 }; }

protected:
    QRectF focusRingRect() const override { return QRectF(rect()).adjusted(0, 1, 0, -1); }
    FocusRingStyle focusRingStyle() const override { return { 2, 1.5, height() / 2.0 }; }
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // One pixel is left free above and below. At the hinted height of 34 the shape is 32 high
        // and the radius 17, which Qt caps at half the height, so the ends are full half circles.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), height() / 2.0, height() / 2.0);
        p.fillPath(path, theme.color(ColorRole::Background));
        paintSearchGlyph(p, QPointF(18, height() / 2.0), theme.color(ColorRole::Hint));
        p.setFont(theme.font(TextRole::BodyMedium));
        p.setPen(theme.color(ColorRole::Hint));
        p.drawText(
            QRectF(32, 0, width() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, S::common_search());
    }
};

// "Add a new bill": the secondary colour with an add sign and bold text.
class NewBillButton : public DVTappable {
public:
    explicit NewBillButton(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("add_transaction_button"), S::add_new_bill());
        setCursor(Qt::PointingHandCursor);
        setOnTap([this] { NamedRoutes::push(Routes::kSubmitBill, {}, this); });
    }
    // The text's width plus 66: 16 before the sign, 16 for the sign, 6 between, 16 after the text
    // and the trailing 12. The weight has to be the same 700 as in paintEvent(), or the measured
    // width would not fit the drawn text.
    QSize sizeHint() const override
    {
        TextStyle t = currentTheme().text(TextRole::BodyMedium);
        t.weight = 700;
        return { QFontMetrics(t.font()).horizontalAdvance(S::add_new_bill()) + 16 + 16 + 6 + 16 + kTrailing,
            34 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The right edge stops kTrailing short of the widget, which makes the bar's end margin;
        // focusRingRect() uses the same rectangle so that the ring hugs the coloured part.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 1, -kTrailing, -1), 8, 8);
        p.fillPath(path, theme.color(ColorRole::Secondary));
        const QColor ink = theme.color(ColorRole::OnSecondary);
        // The sign sits in the 16 wide box that starts at 16, so its centre is at 24 and its 12
        // long strokes run from 18 to 30.
        const QPointF c(16 + 8, height() / 2.0);
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
        p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
        TextStyle t = theme.text(TextRole::BodyMedium);
        t.weight = 700;
        p.setFont(t.font());
        // The text starts at 38 and its rectangle ends where the colour ends. At the hinted width
        // it is 16 wider than the text, and that rest is the right padding.
        p.drawText(QRectF(16 + 16 + 6, 0, width() - 38 - kTrailing, height()),
            Qt::AlignVCenter | Qt::AlignLeft, S::add_new_bill());
    }

    QRectF focusRingRect() const override { return QRectF(rect()).adjusted(0, 1, -kTrailing, -1); }

private:
    // The last action keeps the bar's end margin inside itself.
    static constexpr int kTrailing = 12;
};

} // namespace

HomePageForPC::HomePageForPC(QWidget *parent)
    : HomePageForPC(true, parent)
{
}

HomePageForPC::HomePageForPC(bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _autoLoad(autoLoad)
    , _loader(new HomePageDataLoader(this))
{
    setObjectName(QStringLiteral("home_page_for_pc"));
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);
    // Built before the connections and initState(), so a handler that fires early finds its
    // widgets and the recorded body state in place.
    build();
    connect(&homeTimeProvider(), &HomeTimeProvider::changed, this, [this] { refreshLater(false); });
    // The button exists only while signed in, hence the test.
    connect(&syncStateProvider(), &SyncStateHolder::changed, this, [this](SyncState state) {
        if (_refresh)
            _refresh->updateRefreshState(state.running);
    });
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &HomePageForPC::updateNewBill);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    initState();
    if (_autoLoad) {
        // Waits for the event loop, so the load begins after the constructor has returned and the
        // caller has finished its own set-up in the same turn.
        QTimer::singleShot(0, this, [this] { refreshLater(false); });
    }
}

HomePageForPC::~HomePageForPC()
{
    dispose();
}

// The condition covers the second number alone: the && is evaluated before the ?:, and the first
// number is 5 either way. As stretch factors, 5 to 4 splits 900 pixels into 500 and 400, while 5
// to 3 splits 800 into 500 and 300.
std::pair<int, int> HomePageForPC::contentFlex(QSizeF window)
{
    return { 5, Responsive::isLandscape(window) && Responsive::isBroadScreen(window) ? 4 : 3 };
}

// Also used to start over after a change of account or try-out. Deleting a widget takes it out of
// _root, so the new bar and body are appended in order, bar first. The four pointers reset here
// lead into the old body and stay null when the new one is the invitation, so users of the getters
// must expect null.
void HomePageForPC::build()
{
    delete _bar;
    delete _body;
    _billList = nullptr;
    _totals = nullptr;
    _dashboardSlot = nullptr;
    _calendar = nullptr;
    const bool signedIn = SessionContext::instance().signedIn();

    _bookEntry = new BookEntryForPC();
    QList<QWidget *> actions;
    actions << new SearchBox(nullptr);
    _refresh = nullptr;
    if (signedIn) {
        _refresh = new DVRefreshAppBarButton(
            [this] { refreshLater(true); }, QStringLiteral("home_refresh_button"));
        // The sync signal reports changes; a button created in the middle of a run has to ask for
        // the state once itself.
        _refresh->updateRefreshState(DataSyncerV2::instance().isRunning());
        actions << _refresh;
    }
    SimpleBarActionOptions statLook;
    statLook.svgAsset = QStringLiteral("assets/icons/line_chart.svg");
    statLook.svgSize = 24;
    statLook.tooltips = S::statistics_title();
    statLook.semanticsIdentifier = QStringLiteral("home_stat_button");
    // The period is read when the button is tapped, so the statistics open on the month displayed
    // then, not on the one from build time.
    actions << DVAppBar::buildSimpleBarAction(
        [this] {
            NamedRoutes::push(Routes::kBillStat,
                { { QStringLiteral("dateFilter"), QVariant::fromValue(homeTimeProvider().value()) } }, this);
        },
        statLook);
    _newBill = new NewBillButton(nullptr);
    actions << _newBill;

    DVAppBarOptions bar;
    bar.automaticallyImplyLeading = false;
    bar.titleWidget = _bookEntry;
    bar.actions = actions;
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.onTap = [this] { scrollToTop(); };
    _bar = DVAppBar::build(bar, this);
    _bar->setObjectName(QStringLiteral("home_pc_app_bar"));
    _root->addWidget(_bar);
    buildBody();
    // Comes after buildBody(), because it decides by the _bodyInvites that buildBody() has just
    // set.
    updateNewBill();
}

// The second test repeats the rule buildBody() uses, and the two must stay alike. Signed out with
// the invitation showing, _bodyInvites is true; once the user tries the app out the rule gives
// false, so the body is outdated although the sign-in state is unchanged.
bool HomePageForPC::bodyOutdated() const
{
    const bool signedIn = SessionContext::instance().signedIn();
    return _bodySignedIn != signedIn || _bodyInvites != (!signedIn && !LoginTipsWidget::triedOut());
}

void HomePageForPC::buildBody()
{
    _bodySignedIn = SessionContext::instance().signedIn();
    // Signing in uses up the try-out, so a later sign-out shows the invitation again instead of
    // the local book.
    if (_bodySignedIn)
        LoginTipsWidget::forgetTriedOut();
    _bodyInvites = !_bodySignedIn && !LoginTipsWidget::triedOut();
    if (_bodyInvites) {
        // The sign-in invitation fills the body while nobody is signed in,
        // until the user tries the app out in the local book.
        _body = new LoginTipsWidget(1, this);
        _root->addWidget(_body, 1);
        return;
    }
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("home_pc_body"));
    _row = new QHBoxLayout(_body);
    _row->setContentsMargins(12, 12, 0, 0);
    _row->setSpacing(12);

    // The dashboard column: the period's totals, then the place the
    // dashboards take (charts and budget come with their own screens).
    auto *scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("home_dashboard_column"));
    // A holder of the cards, not a Tab stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The column grows from the top; a short one must not float in the middle.
    scroll->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget(scroll);
    column->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(12);
    // Starts with whatever the provider holds now, so a rebuilt page shows the data already loaded
    // without waiting for the next change.
    _totals = new MainHeaderWidget(homeDataProvider().value(), std::nullopt, false, false, column);
    // The card keeps its proportions; across the whole column it would be a
    // wall of empty card.
    _totals->setMaximumWidth(kTotalsMaxWidth);
    col->addWidget(_totals);
    _dashboardSlot = new QWidget(column);
    _dashboardSlot->setObjectName(QStringLiteral("home_dashboard_slot"));
    auto *slotLayout = new QVBoxLayout(_dashboardSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->setSpacing(12);
    slotLayout->addWidget(new DashboardSummaryWidget(_dashboardSlot));
    slotLayout->addWidget(new DailyBarChartDashBoard(_dashboardSlot));
    slotLayout->addWidget(new CategoryPieChartDashBoard(_dashboardSlot));
    slotLayout->addWidget(new HomeBudgetWidgetPC(_dashboardSlot));
    col->addWidget(_dashboardSlot);
    // Takes the spare height when the cards are shorter than the viewport, so they are not
    // stretched to fill it.
    col->addStretch(1);
    scroll->setWidget(column);

    _billList = new MainBillListForPC(_body);
    // The calendar card keeps 12 from the window's right edge.
    auto *calendarFrame = new QWidget;
    auto *calendarLayout = new QVBoxLayout(calendarFrame);
    calendarLayout->setContentsMargins(0, 0, 12, 12);
    // The calendar needs the list in its constructor, so the list is created first. The list is
    // then given the frame, not the calendar itself, which keeps the margin around the card.
    _calendar = new MainBillListCalendar(_billList, calendarFrame);
    calendarLayout->addWidget(_calendar);
    _billList->setCalendar(calendarFrame);
    // Measured on the window rather than the page, since the page is only part of it. Before the
    // page has a parent, window() is the page itself.
    const auto flex = contentFlex(window() ? QSizeF(window()->size()) : QSizeF(size()));
    _row->addWidget(scroll, flex.first);
    _row->addWidget(_billList, flex.second);
    _totals->setLoading(!homeDataProvider().complete());
    // With _totals as the context object the connection ends when the card is deleted, so
    // rebuilding the body does not pile up handlers. figures() is dereferenced only when the data
    // is paged; otherwise the card gets an empty optional in place of a total.
    connect(&homeDataProvider(), &HomeDataProvider::changed, _totals, [totals = QPointer(_totals)] {
        if (!totals)
            return;
        totals->setLoading(!homeDataProvider().complete());
        HomeDataProvider &home = homeDataProvider();
        totals->setList(home.value(),
            home.paged() ? std::optional<StatSet>(home.figures()->total) : std::optional<StatSet>());
    });
    _root->addWidget(_body, 1);
}

void HomePageForPC::resizeEvent(QResizeEvent *)
{
    if (!_row || !_body || _row->count() < 2)
        return;
    const auto flex = contentFlex(window() ? QSizeF(window()->size()) : QSizeF(size()));
    _row->setStretch(0, flex.first);
    _row->setStretch(1, flex.second);
}

void HomePageForPC::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Background));
}

// Runs after each build and each data change. With the invitation showing and no bills the button
// is hidden, and the first bill brings it back; without the invitation it is shown even for an
// empty list.
void HomePageForPC::updateNewBill()
{
    if (!_newBill)
        return;
    // Hidden only beside the invitation: a tried-out local book with no
    // bills left has no other way to add one.
    const bool hide = _bodyInvites && homeDataProvider().value()->isEmpty();
    _newBill->setVisible(!hide);
}

void HomePageForPC::scrollToTop()
{
    // Null while the invitation fills the body; a tap on the bar then does nothing.
    if (_billList)
        _billList->scrollToTop();
}

EventMap HomePageForPC::initEventBus()
{
    const auto reload = [this](const QVariant &) { refreshLater(false); };
    // A bill saved, changed or deleted also changes what its budget used.
    const auto reloadWithBudget = [this](const QVariant &) {
        // Raised before the reload is started, so the budget's refresh does not depend on whether
        // the load succeeds.
        homeBudgetRefreshProvider().increment();
        refreshLater(false);
    };
    return {
        { QStringLiteral("bill.add"), reloadWithBudget },
        { QStringLiteral("bill.edit"), reloadWithBudget },
        { QStringLiteral("bill.delete"), reloadWithBudget },
        { QStringLiteral("category.delete"), reload },
        { QStringLiteral("category.update"), reload },
        { QStringLiteral("bill.main_refresh_local"), reload },
        { QStringLiteral("bill.on_sync_success"), reload },
        { QStringLiteral("account.change"),
            [this](const QVariant &signedIn) {
                // A sign-out brings the invitation back, a sign-in the content.
                // The try-out ends with the sign-in itself, read from the event:
                // a sign-out before the deferred rebuild must still invite.
                if (signedIn.toBool())
                    LoginTipsWidget::forgetTriedOut();
                // Rebuilt after the event: the bar's own views still listen to it.
                if (bodyOutdated())
                    QTimer::singleShot(0, this, [this] {
                        // Asked a second time because another event, such as account.refresh, may
                        // have rebuilt the page in between; a second build would throw away fresh
                        // widgets for nothing.
                        if (bodyOutdated())
                            build();
                    });
                refreshLater(true);
            } },
        { QStringLiteral("account.refresh"),
            [this](const QVariant &) {
                // Only the sign-in state and the try-out shape this page: a replaced user
                // record (the start-up settings reply brings one) rebuilt the
                // list under the user and lost its place.
                if (bodyOutdated())
                    build();
                refreshLater(false);
            } },
        { QStringLiteral("home.tried_out"),
            [this](const QVariant &) {
                // build() deletes the body, so the swap waits until the handlers of this event
                // have returned. The test sits inside the timer and judges the state at that
                // moment.
                QTimer::singleShot(0, this, [this] {
                    if (bodyOutdated())
                        build();
                });
            } },
        { QStringLiteral("book.switch"), [](const QVariant &) { resetMonth(); } },
        { QStringLiteral("book.rangechanged"), [](const QVariant &) { resetMonth(); } },
    };
}

// Lets plain handlers start the coroutine without awaiting it. It can return before the load is
// done, so a caller must not count on new data in the next line.
void HomePageForPC::refreshLater(bool forceSync)
{
    fireAndForget(autoRefresh(forceSync), "home refresh");
}

QCoro::Task<> HomePageForPC::autoRefresh(bool forceSync)
{
    // The page can be destroyed while the load is pending. The pointer lives in the coroutine, not
    // in the page, and is tested before the code goes on.
    QPointer self = this;
    // Period and book are copied before the first wait, so one load works with a matching pair
    // even if the user switches either meanwhile.
    const DateFilter period = homeTimeProvider().value();
    const Book book = BookManager::instance().currentBook();
    const Result<bool> loaded = co_await _loader->loadData(period, book);
    if (!self || !loaded)
        co_return;
    auto &syncer = DataSyncerV2::instance();
    // A load that failed has already left above, so even a forced call does not synchronise then.
    // A forced call skips the time check.
    if (forceSync || syncer.needAutoRefreshByTime()) {
        // Counted before the wait, since the page may be gone after it; nothing below the wait
        // touches a member.
        ++_syncStarts;
        co_await syncer.startSync();
    }
}
