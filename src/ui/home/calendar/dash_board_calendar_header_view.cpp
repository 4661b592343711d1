/*
 * Lets the user step or pick the displayed period, which lives in the home time provider and not
 * in these widgets. The arrows and the chooser write a new period there, and the provider's
 * changed signal brings it back to the chooser. The label therefore also follows changes made
 * elsewhere, such as by the compact entry, which shares moveHomePeriod.
 */
#include "ui/home/calendar/dash_board_calendar_header_view.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/home_page/calendar_dashboard_rules.h"
#include "core/home_page/home_time_provider.h"
#include "generated/l10n/s.h"
#include "ui/home/side/app_bar_chose_month_widget.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

CalendarArrowButton::CalendarArrowButton(
    bool forward, int diameter, int chevron, const QString &identifier, QWidget *parent)
    : DVTappable(parent)
    , _forward(forward)
    , _diameter(diameter)
    , _chevron(chevron)
{
    setSemantics(identifier, forward ? S::a11y_stat_next_period() : S::a11y_stat_prev_period());
    setCursor(Qt::PointingHandCursor);
    setFixedSize(diameter, diameter);
}

void CalendarArrowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(ColorRole::Card));
    // A radius of half the height turns the square button into a circle.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QPointF c = QRectF(rect()).center();
    // The chevron is twice as high as it is wide: a size of 24 gives 5.28 by 10.56. The sign of
    // dir mirrors it, putting the tip on the right for forward and on the left for back.
    const double a = _chevron * 0.22;
    const double dir = _forward ? 1 : -1;
    p.setPen(QPen(themeColor(ColorRole::Hint), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF {
        c + QPointF(-dir * a / 2, -a), c + QPointF(dir * a / 2, 0), c + QPointF(-dir * a / 2, a) });
}

// The rules work out the neighbouring period from the current one and from today's date, taken
// from the app's clock. Setting it on the provider is what informs the calendars.
void moveHomePeriod(bool backwards)
{
    const QDate today = fromSeconds(nowSeconds()).date();
    homeTimeProvider().set(CalendarDashboardRules::movePeriod(homeTimeProvider().value(), backwards, today));
}

DashBoardCalendarHeaderView::DashBoardCalendarHeaderView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calendar_header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    auto *back = new CalendarArrowButton(false, 36, 24, QStringLiteral("calendar_back"), this);
    back->setOnTap([this] { _onLeft(); });
    _chooser = new AppBarChoseMonthWidget(
        homeTimeProvider().value(),
        [this](const DateFilter &, const DateFilter &picked) {
            _callbackMonthChanged(picked.year, picked.month);
        },
        this);
    auto *forward = new CalendarArrowButton(true, 36, 24, QStringLiteral("calendar_forward"), this);
    forward->setOnTap([this] { _onRight(); });
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(_chooser);
    row->addStretch(1);
    row->addWidget(forward);
    connect(&homeTimeProvider(), &HomeTimeProvider::changed, this,
        [this](const DateFilter &period) { _chooser->setPeriod(period); });
}

void DashBoardCalendarHeaderView::_onLeft()
{
    moveHomePeriod(true);
}

void DashBoardCalendarHeaderView::_onRight()
{
    moveHomePeriod(false);
}

void DashBoardCalendarHeaderView::_callbackMonthChanged(int year, int month)
{
    homeTimeProvider().set(CalendarDashboardRules::chosenPeriod(year, month));
}
