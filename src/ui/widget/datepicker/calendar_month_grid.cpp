/*
 * Paints one month of day cells and turns mouse and keyboard input into two callbacks: a day was
 * chosen, or another month is wanted. The month and the chosen day are fixed at construction, so
 * whoever handles the callbacks has to bring about the visible change. Painting, cellRect() and
 * dayAt() rely on the same geometry, seven equal columns and fixed-height rows below the weekday
 * row, and must change together.
 */
#include "ui/widget/datepicker/calendar_month_grid.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "ui/theme/theme_state.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

#include <algorithm>

DayCellLook dayCellLook(const AppTheme &theme)
{
    DayCellLook look;
    look.accent = theme.color(ColorRole::Secondary);
    // The baseline scheme's on-primary: white in light mode, black in dark.
    look.onAccent = theme.isDark() ? QColor(Qt::black) : QColor(Qt::white);
    look.text = theme.text(TextRole::BodyMedium).color;
    look.disabled = theme.color(ColorRole::CalendarDisabledDayV2);
    look.cursor = theme.color(ColorRole::Hint);
    look.fontSize = theme.text(TextRole::BodyMedium).size + 1;
    return look;
}

void paintDayCell(
    QPainter &p, const QRectF &cell, int day, DayCellKind kind, bool keyboardCursor, const DayCellLook &look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 2 pixels around the circle, which the keyboard ring needs. In a 50 × 46 cell the
    // circle is 42 across; the ring adds 1.5 on each side and half its pen width, reaching exactly
    // 46.
    const double d = std::min(cell.width(), cell.height()) - 4;
    const QRectF circle(cell.center().x() - d / 2, cell.center().y() - d / 2, d, d);
    TextStyle ts;
    ts.size = look.fontSize;
    ts.weight = (kind == DayCellKind::Selected || kind == DayCellKind::Today) ? 700 : 400;
    QColor fg = look.text;
    if (kind == DayCellKind::Selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.accent);
        p.drawEllipse(circle);
        fg = look.onAccent;
    } else if (kind == DayCellKind::Today) {
        p.setPen(QPen(look.accent, 1.0));
        p.setBrush(Qt::NoBrush);
        // Insetting by half the pen width keeps the ring's outer edge on the same circle that the
        // selected day fills.
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        fg = look.accent;
    } else if (kind == DayCellKind::Disabled) {
        fg = look.disabled;
    }
    if (keyboardCursor) {
        QPen pen(look.cursor, 1.0, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
    p.setFont(ts.font());
    p.setPen(fg);
    p.drawText(cell, Qt::AlignCenter, QString::number(day));
    p.restore();
}

CalendarMonthGrid::CalendarMonthGrid(
    QDate month, QDate selected, QDate min, QDate max, Qt::DayOfWeek start, QWidget *parent)
    : QWidget(parent)
    , _grid(monthGrid(month.year(), month.month(), start))
    , _selected(selected)
    , _min(min)
    , _max(max)
    , _start(start)
{
    setObjectName(QStringLiteral("calendar_month_grid"));
    setFocusPolicy(Qt::StrongFocus);
    // When the selected day lies in another month, the cursor starts on the first day of this one,
    // so the arrow keys have a starting point in view.
    _cursor = _grid.cellOf(selected) >= 0 ? selected : _grid.first;
    // Room for six weeks is reserved whatever the month needs, 32 + 6 * 46 = 308, so the height
    // stays the same from month to month.
    setFixedHeight(kWeekdayRowHeight + 6 * kWeekRowHeight);
    // A repaint is enough on a theme change, because paintEvent() fetches its colours and fonts
    // afresh.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void CalendarMonthGrid::setKeyboardCursor(const QDate &day)
{
    if (_grid.cellOf(day) >= 0) {
        _cursor = day;
        update();
    }
}

QRect CalendarMonthGrid::cellRect(const QDate &day) const
{
    const int cell = _grid.cellOf(day);
    if (cell < 0)
        return {};
    const double w = width() / 7.0;
    const int row = cell / 7;
    const int col = cell % 7;
    return QRectF(col * w, kWeekdayRowHeight + row * kWeekRowHeight, w, kWeekRowHeight).toRect();
}

QDate CalendarMonthGrid::dayAt(const QPoint &pos) const
{
    if (pos.y() < kWeekdayRowHeight || width() <= 0)
        return {};
    const int row = (pos.y() - kWeekdayRowHeight) / kWeekRowHeight;
    // Multiplying before dividing keeps the column exact: x 120 in a width of 350 gives 840 / 350
    // = column 2. The clamp covers a drag released beyond the left or right edge.
    const int col = std::clamp(static_cast<int>(pos.x() * 7 / width()), 0, 6);
    return _grid.dayAt(row, col);
}

void CalendarMonthGrid::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width() / 7.0;
    const TextStyle &small = theme.text(TextRole::BodySmall);
    p.setFont(small.font());
    p.setPen(small.color);
    const QLocale locale;
    const auto order = weekdayOrder(_start);
    for (int c = 0; c < 7; ++c)
        p.drawText(QRectF(c * w, 0, w, kWeekdayRowHeight), Qt::AlignCenter,
            locale.dayName(order[c], QLocale::ShortFormat));
    const DayCellLook look = dayCellLook(theme);
    // Read from the app's clock on each paint, so the ring of today moves on with the first
    // repaint after midnight.
    const QDate today = fromSeconds(Clock::instance().nowSeconds()).date();
    const bool showCursor = hasFocus();
    for (int row = 0; row < _grid.rows; ++row) {
        for (int col = 0; col < 7; ++col) {
            const QDate day = _grid.dayAt(row, col);
            if (!day.isValid())
                continue;
            DayCellKind kind = DayCellKind::Plain;
            // The order sets the precedence: an out-of-range day is grey even if it is selected or
            // today, and a selected today is filled rather than ringed.
            if (!inDayRange(day, _min, _max))
                kind = DayCellKind::Disabled;
            else if (day == _selected)
                kind = DayCellKind::Selected;
            else if (day == today)
                kind = DayCellKind::Today;
            const QRectF cell(col * w, kWeekdayRowHeight + row * kWeekRowHeight, w, kWeekRowHeight);
            paintDayCell(p, cell, day.day(), kind, showCursor && day == _cursor, look);
        }
    }
}

void CalendarMonthGrid::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    _pressed = true;
    _pressAt = e->position().toPoint();
}

void CalendarMonthGrid::mouseReleaseEvent(QMouseEvent *e)
{
    if (!_pressed)
        return;
    _pressed = false;
    const QPoint pos = e->position().toPoint();
    const int dx = pos.x() - _pressAt.x();
    // A swipe needs 40 pixels sideways and more sideways than vertical movement: dx -60 with dy 10
    // asks for the next month, while dx 45 with dy 50 is still handled as a tap.
    if (std::abs(dx) >= 40 && std::abs(dx) > std::abs(pos.y() - _pressAt.y())) {
        // Swipe paging stays within the months of the range.
        const QDate target = firstOfMonthAfter(_grid.first, dx < 0 ? 1 : -1);
        if (monthsBetween(_min, target) >= 0 && monthsBetween(target, _max) >= 0)
            requestMonth(target);
        // A swipe ends here even when the range refuses its month, so it never chooses the day
        // under the release point.
        return;
    }
    const QDate day = dayAt(pos);
    if (!inDayRange(day, _min, _max))
        return;
    // The arrow keys carry on from the tapped day.
    _cursor = day;
    if (onDayTapped)
        onDayTapped(day);
}

void CalendarMonthGrid::moveCursor(int days)
{
    const QDate next = _cursor.addDays(days);
    if (next.year() != _grid.first.year() || next.month() != _grid.first.month()) {
        // The cursor is moved before the request, so the handler can read the new day from
        // cursor(). From 31 March, one day to the right stores 1 April and asks for April. The
        // range is not tested here but when a key chooses the day.
        _cursor = next;
        requestMonth(normalizedDate(next.year(), next.month(), 1));
        return;
    }
    _cursor = next;
    update();
}

void CalendarMonthGrid::requestMonth(const QDate &first)
{
    if (onMonthRequested)
        onMonthRequested(first);
}

void CalendarMonthGrid::keyPressEvent(QKeyEvent *e)
{
    // A grid on its way out (the time view replaced it) moves no day.
    if (!isVisible()) {
        e->ignore();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Left:
        moveCursor(-1);
        break;
    case Qt::Key_Right:
        moveCursor(1);
        break;
    case Qt::Key_Up:
        moveCursor(-7);
        break;
    case Qt::Key_Down:
        moveCursor(7);
        break;
    case Qt::Key_PageUp:
        requestMonth(firstOfMonthAfter(_grid.first, -1));
        break;
    case Qt::Key_PageDown:
        requestMonth(firstOfMonthAfter(_grid.first, 1));
        break;
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (e->key() != Qt::Key_Space && _cursor == _selected) {
            // Ignoring the event lets it travel on to the parent widget. Space does not take this
            // branch and reports the selected day again.
            e->ignore();
            return;
        }
        if (inDayRange(_cursor, _min, _max) && onDayTapped)
            onDayTapped(_cursor);
        break;
    default:
        QWidget::keyPressEvent(e);
        // Returning here skips the accept below, so keys the grid does not use can still reach the
        // parent.
        return;
    }
    e->accept();
}
