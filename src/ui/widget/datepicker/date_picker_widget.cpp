/*
 * Holds one date and time within a range and shows it through a month calendar or a pair of time
 * wheels, with a row of quick chips below. Choices arrive in onChooseDate() or onTimeChanged(),
 * pass through setCurrent(), which clamps and reports them, and end in a rebuild of the chips.
 * _mode decides which picker buildPicker() puts in the slot. _displayedMonth and
 * _shownMonthDiffers record browsing that has not chosen a day, and a confirm is refused while
 * they disagree with the value.
 */
#include "ui/widget/datepicker/date_picker_widget.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/datepicker/calendar_month_grid.h"
#include "ui/widget/datepicker/compat_pickers.h"
#include "utils/date_utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using DatePickerRules::atTimeOf;
using DatePickerRules::clampToRange;
using DatePickerRules::defaultMaxDate;
using DatePickerRules::defaultMinDate;
using DatePickerRules::isSameYearMonth;
using DatePickerRules::QuickDay;
using DatePickerRules::QuickItem;
using DatePickerRules::quickItems;

namespace {
QDateTime nowLocal()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::LocalTime);
}

QDate firstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

// One quick chip: text 14 inside 14 × 6 of inset on a box of radius 10.
class QuickChip : public DVTappable {
public:
    // The base class gets the text too, because buildChips() reads it back with text() for the
    // semantics.
    QuickChip(QString text, bool selected, bool bold)
        : _text(std::move(text))
        , _selected(selected)
        , _bold(bold)
    {
        setText(_text);
    }
    QSize sizeHint() const override
    {
        // Measured with the font that is painted, bold included. A text 40 wide gives 40 + 28 =
        // 68, which is 14 on each side.
        const QFontMetrics fm(style().font());
        return { fm.horizontalAdvance(_text) + 28, fm.height() + 12 };
    }
    bool selected() const { return _selected; }

protected:
    TextStyle style() const
    {
        TextStyle s;
        s.size = 14;
        s.weight = _bold ? 700 : 400;
        return s;
    }
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(_selected ? ColorRole::SelectedItemSoftBgV2 : ColorRole::Canvas));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        if (hasFocus()) {
            p.setPen(QPen(theme.color(ColorRole::Secondary), 1));
            p.setBrush(Qt::NoBrush);
            // A pen of width 1 is centred on its path, so moving the path in by half a pixel keeps
            // the whole ring inside the chip.
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        }
        p.setFont(style().font());
        p.setPen(theme.color(_selected ? ColorRole::Secondary : ColorRole::MainText));
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    bool _selected;
    bool _bold;
};
} // namespace

DatePickerWidget::DatePickerWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("date_picker_widget"));
    const QDateTime now = nowLocal();
    // The range comes first because the start value is clamped to it. Nothing is reported from
    // here: an owner that needs the start value reads currentValue().
    _minDate = _o.minDate.value_or(defaultMinDate());
    _maxDate = _o.maxDate.value_or(defaultMaxDate(now));
    _currentValue = clampToRange(_o.initialDate.value_or(now), _minDate, _maxDate);
    _displayedMonth = firstOfMonth(_currentValue.date());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    _pickerSlot = new QVBoxLayout();
    _pickerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_pickerSlot);
    _chipsBox = new QWidget(this);
    _chipsRow = new QHBoxLayout(_chipsBox);
    _chipsRow->setContentsMargins(0, 0, 0, 24);
    _chipsRow->setSpacing(10);
    column->addWidget(_chipsBox);
    column->addStretch(1);
    buildPicker();
    buildChips();
}

void DatePickerWidget::buildPicker()
{
    // takeAt() hands over the layout item, which is deleted at once. The widget is only hidden and
    // deleted later, since this can run inside its own callback: a chosen day leads through
    // onChooseDate() and toggleMode() back to here.
    while (QLayoutItem *item = _pickerSlot->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (_mode == Mode::date) {
        WeekAwareCalendarPicker::Options c;
        c.initialDate = _currentValue;
        c.minDate = _minDate;
        c.maxDate = _maxDate;
        c.controller = &_controller;
        c.onDaySelected = [this](const QDate &day) {
            // The calendar reports a bare day; the time, seconds included, is kept from the
            // current value.
            const QTime t = _currentValue.time();
            onChooseDate(localDateTime(day.year(), day.month(), day.day(), t.hour(), t.minute(), t.second()));
        };
        c.onDisplayedMonthChanged = [this](const QDate &month) { onDisplayedMonthChanged(month); };
        c.onYearMonthPickerChanged = [this](bool open) {
            // An unchanged state needs no new chips.
            if (open == _yearMonthPickerOpen)
                return;
            _yearMonthPickerOpen = open;
            buildChips();
        };
        auto *calendar = new WeekAwareCalendarPicker(std::move(c), this);
        // One of _calendar and _timePicker is set and the other cleared, which is how
        // focusPicker() knows where to go.
        _calendar = calendar;
        _timePicker = nullptr;
        _pickerSlot->addWidget(calendar);
        // A child added to a visible parent starts hidden, and toggleMode() focuses it right
        // after. During construction the parent is not visible yet and will show the child with
        // itself.
        if (isVisible())
            calendar->show();
        return;
    }
    auto *time = new CompatTimePicker(
        _currentValue, [this](const QDateTime &v) { onTimeChanged(v.time().hour(), v.time().minute()); },
        [this] { onConfirm(); }, this);
    time->setObjectName(QStringLiteral("date_picker_time"));
    _timePicker = time;
    _calendar = nullptr;
    _pickerSlot->addWidget(time);
    if (isVisible())
        time->show();
}

QString DatePickerWidget::chipText(QuickDay day) const
{
    // A widget without a parent is its own window, and its size says nothing about the phone, so
    // the long text is used.
    const bool small = window() != this && Responsive::isSmallPhone(window()->size());
    switch (day) {
    case QuickDay::Today:
        return small ? S::date_today_short() : S::date_today();
    case QuickDay::Yesterday:
        return small ? S::date_yesterday_short() : S::date_yesterday();
    case QuickDay::DayBeforeYesterday:
        return small ? S::date_qiantian_short() : S::date_qiantian();
    }
    return {};
}

void DatePickerWidget::buildChips()
{
    // A chip chosen from the keyboard keeps the focus on its successor.
    QWidget *focused = QApplication::focusWidget();
    const QString focusedId = focused && _chipsBox->isAncestorOf(focused) ? focused->objectName() : QString();
    // The old chips go the same way as the old picker, because the tap being handled may belong to
    // one of them.
    while (QLayoutItem *item = _chipsRow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The row stays empty and hidden while the year and month picker is open.
    const bool show = _o.showQuickItems && !_yearMonthPickerOpen;
    _chipsBox->setVisible(show);
    if (!show)
        return;
    // Indexed by the numeric value of QuickDay, so the order here has to follow that enum.
    static const char *const kIds[]
        = { "date_picker_today", "date_picker_yesterday", "date_picker_qiantian" };
    _chipsRow->addStretch(1);
    for (const QuickItem &item : quickItems(nowLocal(), _currentValue, _minDate, _maxDate)) {
        // Browsing to another month clears the mark, even if the value is still today.
        const bool selected = !_shownMonthDiffers && isSameDay2(_currentValue, item.value);
        auto *chip = new QuickChip(chipText(item.day), selected, selected);
        chip->setSemantics(QString::fromLatin1(kIds[static_cast<int>(item.day)]), chip->text());
        const QDateTime value = item.value;
        // The time is taken at the tap and not when the chip is built: Yesterday tapped at a value
        // of 14:20 gives yesterday 14:20.
        chip->setOnTap([this, value] { onChooseDate(atTimeOf(value.date(), _currentValue)); });
        _chipsRow->addWidget(chip);
    }
    if (_o.showTime) {
        // The chip names the half that is not on show: the time under the calendar, the date under
        // the wheels.
        const QString text = _mode == Mode::date ? S::time() + QLatin1Char(' ') + format2Time(_currentValue)
                                                 : S::date() + QLatin1Char(' ') + format2Date(_currentValue);
        auto *chip = new QuickChip(text, false, true);
        chip->setSemantics(QStringLiteral("date_picker_mode"), text);
        chip->setOnTap([this] { toggleMode(); });
        _chipsRow->addWidget(chip);
    }
    _chipsRow->addStretch(1);
    if (!focusedId.isEmpty()) {
        // The old chips have left the row, so the name can only match a new one. The chip is shown
        // first so that it can take the focus.
        for (int i = 0; i < _chipsRow->count(); ++i) {
            QWidget *again = _chipsRow->itemAt(i)->widget();
            if (again && again->objectName() == focusedId) {
                again->show();
                again->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

// The one place where a user's choice reaches _currentValue. The callback gets the clamped value,
// and gets it even when nothing changed.
void DatePickerWidget::setCurrent(const QDateTime &value)
{
    _currentValue = clampToRange(value, _minDate, _maxDate);
    if (_o.onChanged)
        _o.onChanged(_currentValue);
}

void DatePickerWidget::onChooseDate(const QDateTime &value)
{
    setCurrent(value);
    _displayedMonth = firstOfMonth(value.date());
    _shownMonthDiffers = false;
    // With a time still to set, a day leads on to the wheels; toggleMode() rebuilds the chips
    // itself. For the same reason confirmOnChoose has no effect together with showTime.
    if (_o.showTime && _mode == Mode::date) {
        toggleMode();
        return;
    }
    buildChips();
    if (_o.confirmOnChoose && !_o.showTime)
        onConfirm();
}

void DatePickerWidget::toggleMode()
{
    _mode = _mode == Mode::date ? Mode::time : Mode::date;
    // The calendar is about to go, and a flag left set would keep the chips hidden beside the
    // wheels.
    if (_mode == Mode::time)
        _yearMonthPickerOpen = false;
    buildPicker();
    buildChips();
    // The old picker took the focus with it: a day chosen by keys goes on
    // to the hour by keys.
    focusPicker();
}

void DatePickerWidget::onTimeChanged(int hour, int minute)
{
    const QDate d = _currentValue.date();
    setCurrent(localDateTime(d.year(), d.month(), d.day(), hour, minute));
    buildChips();
    // A time outside the range was held to it: the wheels follow.
    auto *time = qobject_cast<CustomTimePicker *>(_timePicker.data());
    const QTime held = _currentValue.time();
    // With a maximum of 18:00 on that day, 20:15 is held to 18:00, so the wheels go to 18 and 0.
    // Their reports come back into this method, and it ends once hour and minute equal the held
    // ones.
    if (time && (held.hour() != hour || held.minute() != minute)) {
        time->hourWheel()->moveTo(held.hour());
        time->minuteWheel()->moveTo(held.minute());
    }
}

void DatePickerWidget::onDisplayedMonthChanged(const QDate &month)
{
    _displayedMonth = firstOfMonth(month);
    // Browsing never changes the value. With 15 March chosen, showing April sets the flag and
    // returning to March clears it.
    _shownMonthDiffers = !isSameYearMonth(_currentValue.date(), month);
    buildChips();
}

void DatePickerWidget::focusPicker()
{
    if (_calendar && _calendar->grid())
        _calendar->grid()->setFocus(Qt::OtherFocusReason);
    else if (auto *time = qobject_cast<CustomTimePicker *>(_timePicker.data()))
        time->hourWheel()->setFocus(Qt::OtherFocusReason);
}

// Refuses, with a toast, while the calendar shows a month other than that of the value, so a date
// out of view is not confirmed unnoticed.
bool DatePickerWidget::validateSpecificDateSelection()
{
    if (!_shownMonthDiffers && isSameYearMonth(_currentValue.date(), _displayedMonth))
        return true;
    toast(S::date_picker_select_specific_date());
    return false;
}

// True means that something was closed, and callers then treat the confirm as used up. The wheels
// have no such picker, so time mode returns false without asking the controller.
bool DatePickerWidget::closeYearMonthPickerIfOpen()
{
    if (_mode != Mode::date)
        return false;
    const bool closed = _controller.closeYearMonthPicker();
    if (closed)
        _yearMonthPickerOpen = false;
    return closed;
}

// Reached from Enter on the time wheels and from a choice with confirmOnChoose. It reports the
// value but closes nothing else; that is left to the owner's callback.
void DatePickerWidget::onConfirm()
{
    if (closeYearMonthPickerIfOpen())
        return;
    if (validateSpecificDateSelection() && _o.onConfirm)
        _o.onConfirm(_currentValue);
}
