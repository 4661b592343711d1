/*
 * Shows a month grid or a pair of year and month wheels under a shared header, and tells the owner
 * of chosen days, month changes and the switch between the two. _focusedDay decides the month
 * shown and _selectedDay is the chosen day; when they change, the grid is replaced by a new one,
 * not updated in place. The wheels are kept in step through moveTo() under the _syncing flag, so
 * moves made by code are not taken for the user's. The picker and its controller point at each
 * other, and each clears the other's pointer when it dies.
 */
#include "ui/widget/datepicker/week_aware_calendar_picker.h"

#include "core/config/user_api_configs.h"
#include "core/date/calendar_grid.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/datepicker/calendar_month_grid.h"
#include "ui/widget/datepicker/number_wheel.h"
#include "ui/widget/datepicker/picker_band.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
TextStyle titleStyle(const AppTheme &theme)
{
    TextStyle s = theme.text(TextRole::BodyMedium);
    s.size += 1;
    s.weight = 500;
    return s;
}

// The header title with its drop arrow, one button.
class CalendarTitleButton : public DVTappable {
public:
    // Both functions must be set before the button is measured or painted, since calling an empty
    // std::function throws.
    std::function<QString()> text;
    std::function<bool()> open;

    QSize sizeHint() const override
    {
        const QFontMetrics fm(titleStyle(currentTheme()).font());
        // 12 is the 6 px inset on both sides, 4 the gap and 24 the arrow's box. paintEvent() lays
        // out by the same numbers, so the two must change together.
        return { fm.horizontalAdvance(text()) + 12 + 24 + 4, fm.height() + 20 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TextStyle s = titleStyle(theme);
        p.setFont(s.font());
        p.setPen(s.color);
        const QRect inner = rect().adjusted(6, 10, -6, -10);
        const QString t = text();
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, t);
        const int x = inner.left() + QFontMetrics(p.font()).horizontalAdvance(t) + 4;
        const QPointF c(x + 12, rect().center().y() + 0.5);
        QPainterPath arrow;
        // y grows downwards, so 3 puts the tip below the arms while the wheels are closed, and -3
        // turns the arrow up.
        const double dy = open() ? -3 : 3;
        arrow.moveTo(c.x() - 5, c.y() - dy);
        arrow.lineTo(c.x(), c.y() + dy);
        arrow.lineTo(c.x() + 5, c.y() - dy);
        p.setPen(QPen(s.color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arrow);
        if (hasFocus()) {
            p.setPen(QPen(theme.color(ColorRole::Hint), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

// A chevron icon button of the header, 28 in the hint colour.
class ChevronButton : public DVTappable {
public:
    explicit ChevronButton(bool left)
        : _left(left)
    {
    }
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const double s = 28 / 4.0;
        // s is 7, so the chevron is 14 high and 7 wide; the sign of dx decides on which side the
        // tip lies.
        const double dx = _left ? s / 2 : -s / 2;
        QPainterPath path;
        path.moveTo(c.x() + dx, c.y() - s);
        path.lineTo(c.x() - dx, c.y());
        path.lineTo(c.x() + dx, c.y() + s);
        p.setPen(QPen(theme.color(ColorRole::Hint), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        if (hasFocus()) {
            p.setPen(QPen(theme.color(ColorRole::Hint), 1, Qt::DashLine));
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        }
    }

private:
    bool _left;
};

// The two wheels and the band behind their centred row.
class YearMonthWheels : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The height of 44 must match rowHeight in yearMonthWheelStyle() for the band to fit the
        // centred row.
        paintPickerBand(p, rect(), 44, 14, 12, currentTheme());
    }
};

NumberWheelStyle yearMonthWheelStyle(int width)
{
    NumberWheelStyle s;
    s.visibleRows = 7;
    s.rowHeight = 44;
    s.cellWidth = width;
    s.looping = false;
    s.magnification = 1.04;
    s.otherSize = 16;
    s.otherColor = roleColor(ColorRole::Hint);
    s.centreSize = 16;
    s.centreWeight = 700;
    s.centreColor = textRoleColor(TextRole::TitleMedium);
    s.focusPlate = roleColor(ColorRole::SelectedItemSoftBgV2);
    s.focusedCentreColor = roleColor(ColorRole::Secondary);
    return s;
}
} // namespace

WeekAwareCalendarPickerController::~WeekAwareCalendarPickerController()
{
    // The picker holds a plain pointer back to this object and would follow it in its own
    // destructor, so it is cleared here. _state is a QPointer and is already null when the picker
    // went first.
    if (_state && _state->_controller == this)
        _state->_controller = nullptr;
}

bool WeekAwareCalendarPickerController::closeYearMonthPicker()
{
    if (!_state || !_state->yearMonthPickerShown())
        return false;
    _state->setShowYearMonthPicker(false);
    return true;
}

QString WeekAwareCalendarPicker::formatYearMonth(const QDate &day, const QLocale &locale)
{
    // The pattern follows the app's language, the month names the locale.
    return locale.toString(day, S::date_format_year_month());
}

// The later members read _o because options has been moved from by then; _o is declared before
// them and so is filled first.
WeekAwareCalendarPicker::WeekAwareCalendarPicker(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _focusedDay(_o.initialDate.date())
    , _selectedDay(_o.initialDate.date())
    , _startOfWeek(startOfWeekFromSetting(UserApiConfigs::getWeekStart()))
{
    setObjectName(QStringLiteral("week_aware_calendar_picker"));
    _cursor = _selectedDay;
    setController(_o.controller);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(8, 0, 8, 0);
    auto *title = new CalendarTitleButton();
    title->text = [this] { return this->title(); };
    title->open = [this] { return _showYearMonthPicker; };
    title->setSemantics(QStringLiteral("calendar_toggle_year_month"), S::calendar_toggle_year_month());
    title->setOnTap([this] { setShowYearMonthPicker(!_showYearMonthPicker); });
    _titleButton = title;
    header->addWidget(title, 0, Qt::AlignLeft);
    header->addStretch(1);
    _prev = new ChevronButton(true);
    _prev->setSemantics(QStringLiteral("calendar_prev_month"), S::calendar_prev_month());
    _prev->setOnTap([this] { goToPrevMonth(); });
    _next = new ChevronButton(false);
    _next->setSemantics(QStringLiteral("calendar_next_month"), S::calendar_next_month());
    _next->setOnTap([this] { goToNextMonth(); });
    header->addWidget(_prev);
    header->addWidget(_next);
    column->addLayout(header);

    _body = new QWidget(this);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_body);
    // Comes after the header and _body are made, since it shows or hides the arrows and fills the
    // body's layout.
    rebuildBody();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

WeekAwareCalendarPicker::~WeekAwareCalendarPicker()
{
    // A controller since handed to another picker points there, and that link is left alone.
    if (_controller && _controller->_state == this)
        _controller->_state = nullptr;
}

void WeekAwareCalendarPicker::setController(WeekAwareCalendarPickerController *controller)
{
    if (_controller == controller)
        return;
    if (_controller && _controller->_state == this)
        _controller->_state = nullptr;
    _controller = controller;
    if (_controller)
        _controller->_state = this;
}

QString WeekAwareCalendarPicker::title() const
{
    return formatYearMonth(_focusedDay, QLocale());
}

void WeekAwareCalendarPicker::rebuildBody()
{
    // Asked before the old content is hidden, as hiding a focused widget takes its focus away.
    const bool hadFocus = _body->isAncestorOf(QApplication::focusWidget());
    while (QLayoutItem *item = _bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // The call often comes from a callback stored in the old grid itself, such as
            // onDayTapped or onMonthRequested. Deleting the grid at once would destroy the
            // function that is still running.
            w->deleteLater();
        }
        delete item;
    }
    _prev->setVisible(!_showYearMonthPicker);
    _next->setVisible(!_showYearMonthPicker);
    if (!_showYearMonthPicker) {
        _body->setFixedHeight(308);
        auto *grid = new CalendarMonthGrid(
            _focusedDay, _selectedDay, _o.minDate.date(), _o.maxDate.date(), _startOfWeek, _body);
        grid->setKeyboardCursor(_cursor);
        grid->onDayTapped = [this](const QDate &day) { onDayTapped(day); };
        grid->onMonthRequested = [this](const QDate &first) {
            // The old grid's cursor is saved first, because setFocusedDay() replaces the grid and
            // gives the new one _cursor. The arrows and wheels clear it instead.
            if (_grid)
                _cursor = _grid->cursor();
            setFocusedDay(first);
            syncWheelControllers();
            if (_o.onDisplayedMonthChanged)
                _o.onDisplayedMonthChanged(_focusedDay);
        };
        _bodyLayout->addWidget(grid, 0, Qt::AlignTop);
        _bodyLayout->addStretch(1);
        _grid = grid;
        // Shown now, not on the next pass of the loop, so it can take focus.
        if (_body->isVisible())
            grid->show();
        if (hadFocus)
            grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    _body->setFixedHeight(350);
    auto *wheels = new YearMonthWheels(_body);
    auto *row = new QHBoxLayout(wheels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // std::clamp needs its lower bound not above its upper one, so the upper bound is raised to
    // minYear() in case the range is reversed.
    const int yearItem = std::clamp(_focusedDay.year(), minYear(), std::max(minYear(), maxYear()));
    auto *year = new NumberWheel(minYear(), maxYear(), yearItem, yearMonthWheelStyle(128), wheels);
    year->setObjectName(QStringLiteral("calendar_year_wheel"));
    year->setLabelBuilder([](int y) { return QStringLiteral("%1年").arg(y); });
    year->setFixedSize(128, 350);
    auto *month = new NumberWheel(1, 12, _focusedDay.month(), yearMonthWheelStyle(96), wheels);
    month->setObjectName(QStringLiteral("calendar_month_wheel"));
    month->setLabelBuilder([](int m) { return QStringLiteral("%1月").arg(m); });
    month->setFixedSize(96, 350);
    for (NumberWheel *w : { year, month })
        w->setMouseDragEnabled(true);
    year->setOnChanged([this](int y) {
        if (!_syncing)
            setFocusedYearMonth(y, std::nullopt);
    });
    month->setOnChanged([this](int m) {
        if (!_syncing)
            setFocusedYearMonth(std::nullopt, m);
    });
    year->setKeyHandler([month](QKeyEvent *e) {
        if (e->key() != Qt::Key_Right)
            return false;
        month->setFocus(Qt::OtherFocusReason);
        return true;
    });
    month->setKeyHandler([year](QKeyEvent *e) {
        if (e->key() != Qt::Key_Left)
            return false;
        year->setFocus(Qt::OtherFocusReason);
        return true;
    });
    row->addWidget(year);
    row->addWidget(month);
    row->addStretch(1);
    _bodyLayout->addWidget(wheels);
    _yearWheel = year;
    _monthWheel = month;
    if (_body->isVisible())
        wheels->show();
    // The title button lies outside _body, so hadFocus misses it; opening the wheels from there
    // also moves focus to the year.
    if (hadFocus || QApplication::focusWidget() == _titleButton)
        year->setFocus(Qt::OtherFocusReason);
}

void WeekAwareCalendarPicker::setFocusedDay(const QDate &first)
{
    _focusedDay = first;
    _titleButton->updateGeometry();
    _titleButton->update();
    // While the wheels show, only the title changes. A rebuild would throw away the very wheel the
    // user is turning; the grid is made afresh when the wheels close.
    if (!_showYearMonthPicker)
        rebuildBody();
}

void WeekAwareCalendarPicker::onDayTapped(const QDate &day)
{
    if (!inDayRange(day, _o.minDate.date(), _o.maxDate.date()))
        return;
    // A day out of range has left everything untouched. The whole state is written before
    // onDaySelected runs, so the owner already reads the new day from it.
    _selectedDay = day;
    _cursor = day;
    _focusedDay = day;
    syncWheelControllers();
    if (_grid)
        rebuildBody();
    if (_o.onDaySelected)
        _o.onDaySelected(day);
}

void WeekAwareCalendarPicker::goToPrevMonth()
{
    // Cleared before setFocusedDay(), which builds the new grid with whatever _cursor holds.
    _cursor = {};
    setFocusedDay(firstOfMonthAfter(_focusedDay, -1));
    syncWheelControllers();
    if (_o.onDisplayedMonthChanged)
        _o.onDisplayedMonthChanged(_focusedDay);
}

void WeekAwareCalendarPicker::goToNextMonth()
{
    _cursor = {};
    setFocusedDay(firstOfMonthAfter(_focusedDay, 1));
    syncWheelControllers();
    if (_o.onDisplayedMonthChanged)
        _o.onDisplayedMonthChanged(_focusedDay);
}

void WeekAwareCalendarPicker::setShowYearMonthPicker(bool show)
{
    if (show == _showYearMonthPicker)
        return;
    // Set before rebuildBody(), which reads the flag to choose between grid and wheels.
    _showYearMonthPicker = show;
    rebuildBody();
    if (show)
        syncWheelControllers();
    _titleButton->update();
    if (_o.onYearMonthPickerChanged)
        _o.onYearMonthPickerChanged(show);
}

void WeekAwareCalendarPicker::syncWheelControllers()
{
    // moveTo() reports through the wheels' onChanged, which would otherwise come back as a user's
    // turn and change _focusedDay. That matters when the day lies outside the years offered: with
    // a minDate in 2020 and a day in 2019, the year wheel rests at 2020 while _focusedDay stays in
    // 2019.
    _syncing = true;
    if (_yearWheel)
        _yearWheel->moveTo(std::clamp(_focusedDay.year(), minYear(), std::max(minYear(), maxYear())));
    if (_monthWheel)
        _monthWheel->moveTo(std::clamp(_focusedDay.month(), 1, 12));
    _syncing = false;
}

void WeekAwareCalendarPicker::setFocusedYearMonth(std::optional<int> year, std::optional<int> month)
{
    const int y = year.value_or(_focusedDay.year());
    int m = month.value_or(_focusedDay.month());
    // The wheel that did not turn lends its part from _focusedDay. With November 2023 showing and
    // a maxDate in May 2024, turning the year to 2024 asks for month 11, which is held to 5. Day 1
    // is used below because every month has it.
    m = clampMonthForYear(y, m, _o.minDate.date(), _o.maxDate.date());
    _cursor = {};
    setFocusedDay(QDate(y, m, 1));
    if (_o.onDisplayedMonthChanged)
        _o.onDisplayedMonthChanged(_focusedDay);
    // Only a turn of the month wheel itself springs back into the range; a
    // year change that clamps the month leaves the month wheel standing.
    if (month && m != *month && _monthWheel) {
        // With the same limit, turning the month wheel to 8 moves it back to 5. Without the flag
        // that move would run this method again and report the month twice.
        _syncing = true;
        _monthWheel->moveTo(m);
        _syncing = false;
    }
}

void WeekAwareCalendarPicker::keyPressEvent(QKeyEvent *e)
{
    // Escape closes the wheels first and is accepted, so the parent gets the key only while the
    // grid is showing.
    if (_showYearMonthPicker && e->key() == Qt::Key_Escape) {
        setShowYearMonthPicker(false);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
