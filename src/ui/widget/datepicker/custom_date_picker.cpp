/*
 * Shows a date as three wheels side by side and keeps one QDateTime behind them. A turn of a wheel
 * runs its callback, which passes the new part and the two old ones to setDate(); that corrects
 * the day, rebuilds _date with its hour and minute, refits the day wheel and then reports through
 * _onChanged. _syncing is set during the refit, so the day wheel's callback does not start a
 * second setDate().
 */
#include "ui/widget/datepicker/custom_date_picker.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/date/calendar_grid.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/datepicker/number_wheel.h"
#include "ui/widget/datepicker/picker_band.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace {
NumberWheelStyle dateWheelStyle()
{
    NumberWheelStyle s;
    s.cellWidth = 100;
    s.otherSize = 14;
    s.centreSize = 15;
    s.centreWeight = 700;
    s.centreColor = roleColor(ColorRole::MainText);
    // The focused wheel's value sits on a soft plate, for keyboard use.
    s.focusPlate = roleColor(ColorRole::SelectedItemSoftBgV2);
    s.focusedCentreColor = roleColor(ColorRole::Secondary);
    return s;
}
} // namespace

CustomDatePicker::CustomDatePicker(
    std::optional<QDateTime> date, std::function<void(const QDateTime &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _date(date.value_or(fromSeconds(Clock::instance().nowSeconds())))
    , _onChanged(std::move(onChanged))
{
    setFixedHeight(210);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The range is fixed when the picker is built: with the clock in 2030 the years run from 1949
    // to 2130.
    const int lastYear = fromSeconds(Clock::instance().nowSeconds()).date().year() + 100;
    const QDate d = _date.date();
    _year = new NumberWheel(1949, lastYear, d.year(), dateWheelStyle(), this);
    _year->setObjectName(QStringLiteral("date_picker_year"));
    _year->setLabelBuilder([](int v) { return QString::number(v); });
    _month = new NumberWheel(1, 12, d.month(), dateWheelStyle(), this);
    _month->setObjectName(QStringLiteral("date_picker_month"));
    _day = new NumberWheel(1, d.daysInMonth(), d.day(), dateWheelStyle(), this);
    _day->setObjectName(QStringLiteral("date_picker_day"));
    for (NumberWheel *w : { _year, _month, _day }) {
        w->setFixedWidth(100);
        w->setKeyHandler([this, w](QKeyEvent *e) { return onKey(e, w); });
        row->addWidget(w);
    }
    row->addStretch(1);
    // The callbacks take the other two parts from _date and not from the wheels, so _date has to
    // be current before a wheel reports.
    _year->setOnChanged([this](int y) { setDate(y, _date.date().month(), _date.date().day()); });
    _month->setOnChanged([this](int m) { setDate(_date.date().year(), m, _date.date().day()); });
    _day->setOnChanged([this](int day) {
        if (!_syncing)
            setDate(_date.date().year(), _date.date().month(), day);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

int CustomDatePicker::lastDay() const
{
    return _date.date().daysInMonth();
}

void CustomDatePicker::setDate(int year, int month, int day)
{
    // 31 January moved to February gives the last day of February, not a
    // day of March.
    const QDate held = dateWithDayHeld(year, month, day);
    const QTime t = _date.time();
    _date = localDateTime(held.year(), held.month(), held.day(), t.hour(), t.minute());
    // The day wheel's range follows the month; its own report is then the
    // same date and changes nothing.
    _syncing = true;
    // Going from 29 February 2028 to 2029 makes held 28 February: the range shrinks to 1..28 and
    // the wheel is then put on 28.
    _day->setRange(1, held.daysInMonth());
    _day->moveTo(held.day());
    _syncing = false;
    // Comes after the refit, so a listener that reads dayWheel() finds it in step with value().
    if (_onChanged)
        _onChanged(_date);
}

bool CustomDatePicker::onKey(QKeyEvent *e, NumberWheel *wheel)
{
    // Left and right move between the wheels; the rest is the wheel's own.
    const QList<NumberWheel *> order { _year, _month, _day };
    // The index is 0 for the year, 1 for the month and 2 for the day. Left on the year and Right
    // on the day pass neither test, so false leaves those keys to the wheel.
    const int at = static_cast<int>(order.indexOf(wheel));
    if (e->key() == Qt::Key_Left && at > 0) {
        order[at - 1]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (e->key() == Qt::Key_Right && at < 2) {
        order[at + 1]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void CustomDatePicker::paintEvent(QPaintEvent *)
{
    // Children paint over their parent, so the band lies behind the wheels.
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    paintPickerBand(p, rect(), 42, 8, 10, theme, theme.color(ColorRole::SheetHeaderBgV2));
}
