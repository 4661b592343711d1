/*
 * Shows one month as a grid of days with their spending and income, and reports taps on days. A
 * change of the period or of the home data leads to reload(), which lays out the month at once,
 * empties the sums and then loads them in a coroutine. A sequence number lets only the latest load
 * fill the grid. The grid knows just day numbers; the dashboard adds year and month before it
 * calls its callbacks. Cell height follows from cell width and an aspect ratio, which is checked
 * again on each resize.
 */
#include "ui/home/calendar/calendar_dash_board_daily.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/calendar_dashboard_rules.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/session/session_context.h"
#include "ui/base/ui_base.h"
#include "ui/home/calendar/dash_board_calendar_header_view.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace calendar_daily_detail {
constexpr double kValueFont = 9;

class WeekLabelRow : public QWidget {
public:
    explicit WeekLabelRow(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(28);
    }
    QStringList labels;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle t = currentTheme().text(TextRole::BodySmall);
        p.setFont(t.font());
        p.setPen(t.color);
        // Divided as a floating point number, so the seven columns fill the row without a
        // remainder at the right.
        const double w = width() / 7.0;
        for (int i = 0; i < labels.size(); ++i)
            p.drawText(QRectF(i * w, 0, w, height()), Qt::AlignCenter, labels.at(i));
    }
};
} // namespace calendar_daily_detail

CalendarDayGrid::CalendarDayGrid(DayAction action, QWidget *parent)
    : QWidget(parent)
    , _action(std::move(action))
{
    setObjectName(QStringLiteral("calendar_day_grid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// Sets the number of empty cells before day 1 and the length of the month, on which the row count,
// cell positions and hit testing all depend. The row count can change with the month, so the
// layout is asked for a new height. Values and selection stay as they are.
void CalendarDayGrid::setMonth(int year, int month, int weekStart)
{
    _year = year;
    _month = month;
    _blanks = CalendarDashboardRules::leadingBlanks(year, month, weekStart);
    _days = getLastDateOfMonth(year, month);
    updateGeometry();
    update();
}

void CalendarDayGrid::setValues(QMap<int, StatSet> values)
{
    _values = std::move(values);
    update();
}

void CalendarDayGrid::setSelectedDay(int day)
{
    _selected = day;
    update();
}

void CalendarDayGrid::setAspectRatio(double ratio)
{
    // applyRatio() calls this on each resize, so an unchanged ratio must not request another
    // layout.
    if (qFuzzyCompare(ratio, _ratio))
        return;
    _ratio = ratio;
    updateGeometry();
}

int CalendarDayGrid::rows() const
{
    // Rounds up to whole weeks: 3 blanks and 31 days give 40 / 7 = 5 rows, 6 blanks and 31 days
    // give 43 / 7 = 6.
    return (_blanks + _days + 6) / 7;
}

int CalendarDayGrid::heightForWidth(int w) const
{
    // The ratio is width over height: cells 60 px wide at ratio 1.2 are 50 px high, so 5 rows need
    // 250 px. Rounding up keeps the last row from being cut.
    return int(std::ceil(rows() * cellWidth(w) / _ratio));
}

QSize CalendarDayGrid::sizeHint() const
{
    return { 420, heightForWidth(420) };
}

QRectF CalendarDayGrid::cellRect(int day) const
{
    if (day < 1 || day > _days)
        return {};
    // With 3 blanks, day 10 has index 12, which is column 5 of row 1, both counted from 0. The 2
    // px inset on each side leaves 4 px between neighbours.
    const int i = _blanks + day - 1;
    const double w = cellWidth(width());
    const double h = w / _ratio;
    return QRectF((i % 7) * w, (i / 7) * h, w, h).adjusted(2, 2, -2, -2);
}

// The reverse of cellRect(): column 5 of row 1 with 3 blanks gives 7 + 5 - 3 + 1 = 10. The inset
// is not considered, so a press in the gap between two cells still finds a day. Blank cells and
// cells after the last day give -1.
int CalendarDayGrid::dayAt(const QPointF &pos) const
{
    const double w = cellWidth(width());
    if (w <= 0)
        return -1;
    const int col = int(pos.x() / w);
    const int row = int(pos.y() / (w / _ratio));
    const int day = row * 7 + col - _blanks + 1;
    return col >= 0 && col < 7 && day >= 1 && day <= _days ? day : -1;
}

void CalendarDayGrid::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = theme.color(ColorRole::Secondary);
    for (int day = 1; day <= _days; ++day) {
        const QRectF r = cellRect(day);
        const bool selected = day == _selected;
        QColor fill = selected ? secondary : theme.color(ColorRole::Card);
        if (selected)
            fill.setAlphaF(0.2);
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        p.fillPath(path, fill);
        TextStyle num = theme.text(TextRole::BodyMedium);
        if (selected)
            num.weight = 700;
        p.setFont(num.font());
        p.setPen(selected ? secondary : num.color);
        const QFontMetricsF fm(num.font());
        p.drawText(QRectF(r.left(), r.top() + 4, r.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
            QString::number(day));
        // A day without an entry shows only its number.
        const auto it = _values.constFind(day);
        if (it == _values.constEnd())
            continue;
        TextStyle v { calendar_daily_detail::kValueFont, 400, theme.color(ColorRole::MainText) };
        p.setFont(v.font());
        const QFontMetricsF vm(v.font());
        // The value lines start below the number and each moves y down by its own height. On the
        // selected day they take the selection colour instead of their bill colour.
        double y = r.top() + 4 + fm.height() + 2;
        for (const auto &line : CalendarDashboardRules::dayValueLines(it->totalSpend(), it->totalIncome())) {
            p.setPen(selected ? secondary : getBillColor(line.billType));
            p.drawText(QRectF(r.left() + 2, y, r.width() - 4, vm.height()), Qt::AlignHCenter | Qt::AlignTop,
                vm.elidedText(line.text, Qt::ElideRight, r.width() - 4));
            y += vm.height();
        }
    }
}

void CalendarDayGrid::mousePressEvent(QMouseEvent *e)
{
    const int day = dayAt(e->position());
    if (e->button() == Qt::LeftButton && day > 0 && _action)
        _action(day, false);
}

// Qt sends a normal press before the double click, so the action runs twice for one double click:
// first with false, then with true.
void CalendarDayGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int day = dayAt(e->position());
    if (e->button() == Qt::LeftButton && day > 0 && _action)
        _action(day, true);
}

CalendarDashBoardDaily::CalendarDashBoardDaily(
    DayCallback onDayTap, DayCallback onDayDoubleTap, std::optional<double> cellAspectRatio, QWidget *parent)
    : QWidget(parent)
    , _onTap(std::move(onDayTap))
    , _onDoubleTap(std::move(onDayDoubleTap))
    , _ratio(cellAspectRatio)
{
    setObjectName(QStringLiteral("calendar_dash_board_daily"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(0);
    col->addWidget(new DashBoardCalendarHeaderView(this));
    auto *week = new calendar_daily_detail::WeekLabelRow(this);
    // The labels are set here too because reload() returns early for a period that is not a month.
    week->labels = CalendarDashboardRules::orderedWeekLabels(UserApiConfigs::getWeekStart());
    _weekRow = week;
    auto *gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(12, 0, 12, 0);
    col->addWidget(_weekRow);
    _grid = new CalendarDayGrid([this](int day, bool doubleTap) { onDay(day, doubleTap); }, this);
    gridRow->addWidget(_grid);
    col->addLayout(gridRow);
    _period = homeTimeProvider().value();
    _grid->setSelectedDay(
        CalendarDashboardRules::initialSelectedDay(_period, fromSeconds(nowSeconds()).date()));
    connect(&homeTimeProvider(), &HomeTimeProvider::changed, this, &CalendarDashBoardDaily::reload);
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &CalendarDashBoardDaily::reload);
    reload();
}

void CalendarDashBoardDaily::reload()
{
    _period = homeTimeProvider().value();
    if (!_period.isMonthFilter())
        return;
    static_cast<calendar_daily_detail::WeekLabelRow *>(_weekRow)->labels
        = CalendarDashboardRules::orderedWeekLabels(UserApiConfigs::getWeekStart());
    _weekRow->update();
    _grid->setMonth(_period.year, _period.month, UserApiConfigs::getWeekStart());
    // Empties the grid at once, so the previous month's sums do not stand under the new month's
    // days while loading.
    _grid->setValues({});
    applyRatio();
    // Raised before the completeness check, so a load still running is outdated even when no new
    // one starts here.
    const int seq = ++_seq;
    // The days' sums come with the whole period, read once for every panel.
    if (!homeDataProvider().complete())
        return;
    // The values are passed as parameters because the coroutine outlives this call and the lambda
    // object. The widget comes as a guarded pointer, since it can be destroyed during the wait.
    auto run = [](QPointer<CalendarDashBoardDaily> self, int seq, DateFilter period) -> QCoro::Task<> {
        const QString userId = SessionContext::instance().loginUserId();
        const Book book = BookManager::instance().currentBook();
        const QMap<int, StatSet> days = co_await CalendarDashboardRules::loadMonthDays(userId, book, period);
        // Only the latest load of the period shows.
        if (!self || seq != self->_seq)
            co_return;
        self->_grid->setValues(days);
        ++self->_loadsFinished;
    };
    fireAndForget(run(QPointer(this), seq, _period), "calendar month load");
}

void CalendarDashBoardDaily::onDay(int day, bool doubleTap)
{
    // The press of a double click has toggled the day already.
    if (!doubleTap) {
        // A tap on the selected day clears the selection, and daySelected then carries -1. The tap
        // callback still gets the tapped day itself.
        _grid->setSelectedDay(_grid->selectedDay() == day ? -1 : day);
        emit daySelected(_grid->selectedDay());
    }
    const DayCallback &cb = doubleTap ? _onDoubleTap : _onTap;
    if (cb)
        cb(_period.year, _period.month, day);
}

void CalendarDashBoardDaily::applyRatio()
{
    const QWidget *w = window();
    // A ratio given to the constructor wins; otherwise it depends on the width of the window, not
    // of this widget.
    _grid->setAspectRatio(_ratio.value_or(CalendarDashboardRules::cellAspectRatio(w ? w->width() : width())));
}

void CalendarDashBoardDaily::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyRatio();
}
