/*
 * Keeps one integer centred in a column of painted rows and turns keys, mouse wheel notches, drags
 * and taps into changes of it. Input is counted in rows and goes through valueAtOffset(), which
 * wraps or stops at the ends, then to setValue(), which stores the value, repaints and reports it.
 * A drag counts from the value at the press; the part of a row left over only shifts the painting
 * until release.
 */
#include "ui/widget/datepicker/number_wheel.h"

#include "ui/theme/theme_state.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// A maximum below the minimum is raised to it, so count() is at least 1 and valueAtOffset() never
// divides by zero. The starting value is held to the range without a report.
NumberWheel::NumberWheel(int min, int max, int value, NumberWheelStyle style, QWidget *parent)
    : QWidget(parent)
    , _min(min)
    , _max(std::max(min, max))
    , _value(std::clamp(value, min, std::max(min, max)))
    , _style(std::move(style))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void NumberWheel::setRange(int min, int max)
{
    _min = min;
    _max = std::max(min, max);
    update();
    setValue(std::clamp(_value, _min, _max));
}

void NumberWheel::moveTo(int value)
{
    setValue(std::clamp(value, _min, _max));
}

int NumberWheel::valueAtOffset(int rows) const
{
    const int index = _value - _min + rows;
    if (_style.looping) {
        const int n = count();
        // % keeps the sign in C++, so a negative remainder is lifted by n first. With 0..23, three
        // rows on from 23 is 26 % 24 = 2, and one row back from 0 is -1 + 24 = 23.
        return _min + ((index % n) + n) % n;
    }
    return _min + std::clamp(index, 0, count() - 1);
}

void NumberWheel::step(int rows)
{
    setValue(valueAtOffset(rows));
}

void NumberWheel::setValue(int value)
{
    if (value == _value)
        return;
    _value = value;
    update();
    if (_onChanged)
        _onChanged(_value);
}

void NumberWheel::setLabelBuilder(std::function<QString(int)> builder)
{
    _labelBuilder = std::move(builder);
    update();
}

QString NumberWheel::labelOf(int value) const
{
    return _labelBuilder ? _labelBuilder(value) : QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QSize NumberWheel::sizeHint() const
{
    return { _style.cellWidth, _style.visibleRows * _style.rowHeight };
}

bool NumberWheel::event(QEvent *e)
{
    // Tab never reaches keyPressEvent (focus moves first), so the owner is
    // asked here.
    if (e->type() == QEvent::KeyPress && _keyHandler) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (_keyHandler(key)) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void NumberWheel::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up:
        step(-1);
        break;
    case Qt::Key_Down:
        step(1);
        break;
    case Qt::Key_PageUp:
        step(-_style.visibleRows);
        break;
    case Qt::Key_PageDown:
        step(_style.visibleRows);
        break;
    default:
        // The base class leaves other keys unaccepted, so they travel up to the parent; Escape
        // gets from a year or month wheel to the calendar this way.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void NumberWheel::wheelEvent(QWheelEvent *e)
{
    _wheelAccum += e->angleDelta().y();
    // Fine wheels and touchpads send less than a notch of 120 at a time, so the rest is carried
    // over: three events of 50 make one step and leave 30.
    const int steps = _wheelAccum / 120;
    if (steps != 0) {
        _wheelAccum -= steps * 120;
        step(-steps);
    }
    e->accept();
}

void NumberWheel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    _pressed = true;
    _dragged = false;
    _pressY = qRound(e->position().y());
    _pressValue = _value;
    e->accept();
}

void NumberWheel::mouseMoveEvent(QMouseEvent *e)
{
    if (!_pressed || !_mouseDrag)
        return;
    const double rows = (_pressY - e->position().y()) / _style.rowHeight;
    if (std::abs(rows) * _style.rowHeight >= 4)
        _dragged = true;
    if (!_dragged)
        return;
    const int whole = static_cast<int>(std::lround(rows));
    // With 44 px rows, 30 px up is 0.68 rows: the value moves on by 1 and the fraction is -0.32,
    // which paints the new centre row 14 px low, so the picture does not jump.
    _dragFraction = rows - whole;
    const int before = _value;
    // valueAtOffset() counts from _value, so the value at the press stands in for the call. It is
    // put back before setValue(), whose comparison must see the real change.
    _value = _pressValue;
    const int target = valueAtOffset(whole);
    _value = before;
    setValue(target);
    update();
}

void NumberWheel::mouseReleaseEvent(QMouseEvent *e)
{
    if (!_pressed)
        return;
    _pressed = false;
    _dragFraction = 0;
    if (!_dragged) {
        // A tap on another row brings that row to the centre.
        const double centreTop = (height() - _style.rowHeight) / 2.0;
        // In a height of 350 with 44 px rows the centre row starts at 153. A tap at 150 gives
        // -0.07, which floor makes -1; plain truncation would give 0 and ignore the tap.
        const int rows = static_cast<int>(std::floor((e->position().y() - centreTop) / _style.rowHeight));
        if (rows != 0)
            step(rows);
    }
    update();
}

void NumberWheel::focusInEvent(QFocusEvent *e)
{
    update();
    QWidget::focusInEvent(e);
}

void NumberWheel::focusOutEvent(QFocusEvent *e)
{
    update();
    QWidget::focusOutEvent(e);
}

void NumberWheel::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    const double rowH = _style.rowHeight;
    const double centreTop = (height() - rowH) / 2.0;
    // One row beyond the visible half on each side, as a drag shifts the rows by up to half a row
    // and would bare an edge.
    const int half = _style.visibleRows / 2 + 1;
    const bool plate = _style.focusPlate && hasFocus();
    for (int r = -half; r <= half; ++r) {
        if (!_style.looping) {
            const int index = _value - _min + r;
            // valueAtOffset() would repeat the end value here, so rows past the ends stay blank.
            if (index < 0 || index >= count())
                continue;
        }
        const int v = valueAtOffset(r);
        const QRectF cell(0, centreTop + (r - _dragFraction) * rowH, width(), rowH);
        const bool centre = r == 0;
        TextStyle ts;
        ts.size = centre ? _style.centreSize * _style.magnification : _style.otherSize;
        ts.weight = centre ? _style.centreWeight : _style.otherWeight;
        QFont f = ts.font();
        p.setFont(f);
        const QString text = labelOf(v);
        QRectF textRect = cell.adjusted(8, 0, -8, 0);
        if (centre && plate) {
            const QFontMetricsF fm(f);
            const double w = fm.horizontalAdvance(text);
            double left = textRect.left();
            if (_style.alignment & Qt::AlignRight)
                left = textRect.right() - w;
            else if (_style.alignment & Qt::AlignHCenter)
                left = textRect.center().x() - w / 2;
            const QMargins &in = _style.plateInset;
            const QRectF box(left - in.left(), cell.center().y() - fm.height() / 2 - in.top(),
                w + in.left() + in.right(), fm.height() + in.top() + in.bottom());
            p.setPen(Qt::NoPen);
            p.setBrush((*_style.focusPlate)(theme));
            p.drawRoundedRect(box, _style.plateRadius, _style.plateRadius);
        }
        p.setPen(centre ? (plate ? _style.focusedCentreColor(theme) : _style.centreColor(theme))
                        : _style.otherColor(theme));
        p.drawText(textRect,
            static_cast<int>((_style.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), text);
    }
}
