/*
 * Keeps the calendar above the bill list in step with the window size and the displayed period.
 * Period changes and crossings of the broad-screen limit both end in rebuild, which keeps, updates
 * or replaces the single content widget. On a broad screen that is the compact entry, whose title
 * opens a dialog with its own calendar made by the same buildCalendarContent. The highlighted day
 * is held in _keptDay, outside the calendar widget, so that it survives a replacement. After a
 * period change followList moves the highlight once the list shows rows of the new period.
 */
#include "ui/home/calendar/main_bill_list_calendar.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "responsive/responsive.h"
#include "ui/base/ui_base.h"
#include "ui/home/calendar/calendar_dash_board_daily.h"
#include "ui/home/calendar/calendar_dash_board_month.h"
#include "ui/home/calendar/compact_calendar_entry.h"
#include "ui/home/calendar/dash_board_calendar_header_view.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/dialog/dv_dialog_react.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace main_calendar_detail {
// The dialog's body: the calendar of the displayed period, built again for
// every new period, inside a square of 0.6 of the window height.
class CalendarDialogBody : public QScrollArea {
public:
    CalendarDialogBody(MainBillListCalendar *owner, double side)
        : _owner(owner)
    {
        setObjectName(QStringLiteral("calendar_dialog"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedSize(int(side), int(side));
        rebuild();
        connect(&homeTimeProvider(), &HomeTimeProvider::changed, this, [this] { rebuild(); });
    }

private:
    void rebuild()
    {
        if (!_owner)
            return;
        // The month calendar keeps its highlight across periods.
        const DateFilter period = homeTimeProvider().value();
        // A month calendar already in place loads the next month by itself. Building it again
        // would lose the highlight.
        if (period.isMonthFilter() && _shownMonth && widget())
            return;
        _shownMonth = period.isMonthFilter();
        auto *w = _owner->buildCalendarContent(period, true);
        w->setAutoFillBackground(false);
        // The scroll area takes ownership of the new calendar and deletes the one it held before.
        setWidget(w);
    }
    QPointer<MainBillListCalendar> _owner;
    bool _shownMonth = false;
};
} // namespace main_calendar_detail

MainBillListCalendar::MainBillListCalendar(MainBillListForPC *list, QWidget *parent)
    : QWidget(parent)
    , _list(list)
{
    setObjectName(QStringLiteral("main_bill_list_calendar"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(&homeTimeProvider(), &HomeTimeProvider::changed, this, [this] {
        // Set before rebuild, so the new period's rows can move the highlight as soon as the list
        // reports them.
        _followList = true;
        rebuild();
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    if (_list)
        connect(_list, &MainBillListForPC::rowsShown, this, &MainBillListCalendar::followList);
    // Today is highlighted in the current month; any other month shown at
    // start takes the day its list opens on.
    const DateFilter period = homeTimeProvider().value();
    const QDate today = fromSeconds(nowSeconds()).date();
    _followList = !(period.year == today.year() && period.month == today.month());
    rebuild();
}

// Runs whenever the list reports its rows, but acts only while a period change is pending and a
// month calendar is on show. In the compact form _daily is null, so the request stays pending
// until it can be met.
void MainBillListCalendar::followList()
{
    const DateFilter period = homeTimeProvider().value();
    if (!_followList || !_list || !_daily || _content != _daily || !period.isMonthFilter())
        return;
    const HomeDataProvider::Value data = homeDataProvider().value();
    // The displayed period can be ahead of the loaded data: after a step from May to June the
    // provider may still hold May, whose top day must not be taken.
    if (!(data->dateFilter == period))
        return; // the list still shows the period before
    const std::optional<QDate> day = _list->topDay();
    if (day && day->year() == period.year && day->month() == period.month) {
        _daily->setSelectedDay(day->day());
        _keptDay = day->day();
        // Cleared only when a day was found. An empty period leaves the flag set, so bills that
        // arrive later still move the highlight.
        _followList = false;
    } else if (data->isEmpty()) {
        // Nothing listed, nothing highlighted, until the period's bills come.
        _daily->setSelectedDay(-1);
        _keptDay = -1;
    }
}

bool MainBillListCalendar::broadScreen() const
{
    const QWidget *w = window();
    return w && Responsive::isBroadScreen(QSizeF(w->size()));
}

// The widget comes back without a parent: the caller must put it in a layout or a scroll area,
// which then owns it.
QWidget *MainBillListCalendar::buildCalendarContent(const DateFilter &period, bool inDialog)
{
    if (period.isMonthFilter()) {
        // The callbacks hold a guarded pointer and do nothing once the list is destroyed.
        QPointer<MainBillListForPC> list = _list;
        CalendarDashBoardDaily::DayCallback onTap;
        CalendarDashBoardDaily::DayCallback onDouble;
        // In the dialog a day only moves the highlight.
        if (!inDialog) {
            onTap = [list](int y, int m, int d) {
                if (list)
                    list->scrollToDay(y, m, d);
            };
            onDouble = [list](int y, int m, int d) {
                if (list)
                    list->doubleTapDay(y, m, d);
            };
        }
        return new CalendarDashBoardDaily(
            std::move(onTap), std::move(onDouble), inDialog ? std::optional<double>(1.0) : std::nullopt);
    }
    if (period.isYearFilter())
        return new CalendarDashBoardMonth;
    return new CalendarDashBoardAll;
}

void MainBillListCalendar::rebuild()
{
    const DateFilter period = homeTimeProvider().value();
    const bool broad = broadScreen();
    // Applies only if the screen was and still is narrow and a month calendar is shown for another
    // month. Any other combination needs new content.
    if (_built && broad == _wasBroad && !broad && period.isMonthFilter() && _daily && _content == _daily)
        return; // the month calendar follows the period itself
    _built = true;
    _wasBroad = broad;
    // Only the title depends on the period, so the compact entry and its buttons stay in place.
    if (broad && _compact) {
        _compact->setPeriod(period);
        return;
    }
    // _compact points to the same widget as _content when it is set, so it must be cleared too.
    // _daily is a guarded pointer and becomes null by itself.
    delete _content;
    _content = nullptr;
    _compact = nullptr;
    if (broad) {
        _compact = new CompactCalendarEntry(
            period, [] { moveHomePeriod(true); }, [] { moveHomePeriod(false); },
            [this] { showCalendarDialog(); }, this);
        _content = _compact;
        _layout->setContentsMargins(0, 0, 0, 0);
    } else {
        _content = buildCalendarContent(period, false);
        // Null for the year and all-time calendars, which have no day to highlight.
        _daily = qobject_cast<CalendarDashBoardDaily *>(_content);
        if (_daily) {
            // A calendar built again keeps the day highlighted before.
            if (_keptDay != 0)
                _daily->setSelectedDay(_keptDay);
            // A tap outranks the list: the day is kept, and a pending move of the highlight is
            // dropped.
            connect(_daily, &CalendarDashBoardDaily::daySelected, this, [this](int day) {
                _keptDay = day;
                _followList = false;
            });
        }
        _layout->setContentsMargins(0, 0, 0, 0);
    }
    _layout->addWidget(_content);
    update();
}

void MainBillListCalendar::showCalendarDialog()
{
    const QWidget *w = window();
    // A window 800 high gives a square of 480.
    const double side = 0.6 * (w ? w->height() : 600);
    DVDialogReact::Options o;
    o.content = new main_calendar_detail::CalendarDialogBody(this, side);
    o.padding = QMargins();
    o.withCancel = false;
    o.withAction = false;
    auto *dialog = new DVDialogReact(std::move(o));
    fireAndForget(showDialogReact(this, dialog, true, QStringLiteral("calendar_dialog")), "calendar dialog");
}

void MainBillListCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme(), [] {
        CardBgOptions o;
        o.cornerSize = 12;
        return o;
    }()));
}

void MainBillListCalendar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Resizing within the same class changes nothing here; only crossing the broad-screen limit
    // swaps the content.
    if (broadScreen() != _wasBroad)
        rebuild();
}
