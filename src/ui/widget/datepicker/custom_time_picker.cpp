/*
 * Edits the hour and minute of a QDateTime with two wheels and turns key presses on them into
 * wheel moves. A turned wheel runs its callback, which rebuilds _date with the new part and
 * reports it; typed digits go through onKey() into the digit lists and on to moveTo(). The step
 * keys and the hidden field write _date first and move the wheels after. Digits, Tab and the step
 * keys act on the wheel that has the focus, and changing the field by key empties both digit
 * lists.
 */
#include "ui/widget/datepicker/custom_time_picker.h"

#include "common/time/local_date.h"
#include "core/date/time_input_rules.h"
#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/datepicker/number_wheel.h"
#include "ui/widget/datepicker/picker_band.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

// Qt numbers the digit keys in a row, so Key_7 minus Key_0 gives 7.
int digitOfKey(const QKeyEvent *e)
{
    // Main-row and number-pad digits arrive with the same key code; the
    // keypad modifier only tells them apart.
    if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)
        return e->key() - Qt::Key_0;
    return -1;
}

namespace {
NumberWheelStyle timeWheelStyle(Qt::Alignment alignment)
{
    NumberWheelStyle s;
    s.cellWidth = 120;
    s.alignment = alignment;
    s.focusPlate = roleColor(ColorRole::Secondary);
    s.focusedCentreColor = roleColor(ColorRole::OnSecondary);
    return s;
}
} // namespace

CustomTimePicker::CustomTimePicker(QDateTime date, std::function<void(const QDateTime &)> onChanged,
    std::function<void()> onConfirm, QWidget *parent)
    : QWidget(parent)
    , _date(std::move(date))
    , _onChanged(std::move(onChanged))
    , _onConfirm(std::move(onConfirm))
{
    setFixedHeight(210);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _hour = new NumberWheel(0, 23, _date.time().hour(), timeWheelStyle(Qt::AlignRight), this);
    _hour->setObjectName(QStringLiteral("time_picker_hour"));
    _hour->setAccessibleName(S::a11y_hour());
    _minute = new NumberWheel(0, 59, _date.time().minute(), timeWheelStyle(Qt::AlignLeft), this);
    _minute->setObjectName(QStringLiteral("time_picker_minute"));
    _minute->setAccessibleName(S::a11y_minute());
    TextStyle colonStyle;
    colonStyle.size = 18;
    colonStyle.weight = 500;
    auto *colon = themedLabel(QStringLiteral(":"), colonStyle, roleColor(ColorRole::Secondary), this);
    colon->setContentsMargins(4, 0, 4, 0);
    // Equal stretch on both wheels, with their text aligned towards the colon, keeps the colon in
    // the middle.
    row->addWidget(_hour, 1);
    row->addWidget(colon);
    row->addWidget(_minute, 1);

    // Typed digits reach the hidden field only from an input method; it
    // stays out of sight and out of the focus chain.
    _hidden = new QLineEdit(this);
    _hidden->setObjectName(QStringLiteral("time_picker_hidden_input"));
    _hidden->setFocusPolicy(Qt::NoFocus);
    _hidden->setFixedSize(1, 1);
    _hidden->move(-10, -10);
    _hidden->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(_hidden, &QLineEdit::textChanged, this, &CustomTimePicker::checkHiddenInputValue);

    // The date and the other time part come from _date, so turning the hour wheel from 23 to 0
    // stays on the same day.
    _hour->setOnChanged([this](int h) {
        _date = localDateTime(
            _date.date().year(), _date.date().month(), _date.date().day(), h, _date.time().minute());
        if (_onChanged)
            _onChanged(_date);
    });
    _minute->setOnChanged([this](int m) {
        _date = localDateTime(
            _date.date().year(), _date.date().month(), _date.date().day(), _date.time().hour(), m);
        if (_onChanged)
            _onChanged(_date);
    });
    for (NumberWheel *w : { _hour, _minute }) {
        w->setKeyHandler([this](QKeyEvent *e) { return onKey(e); });
        // Focus changes of the wheels are events of the wheels; the filter lets the picker see
        // them and repaint.
        w->installEventFilter(this);
    }
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));

    QPointer<CustomTimePicker> self = this;
    // The focus waits for the event loop, when the constructors, those of subclasses included,
    // have finished. The guard covers a picker deleted before then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_hour->setFocus(Qt::OtherFocusReason);
    });
}

// Asks the wheels each time instead of remembering a field, so focus moved by other means than
// onKey() is seen too.
CustomTimePicker::Field CustomTimePicker::focusedField() const
{
    if (_hour->hasFocus())
        return Field::Hour;
    if (_minute->hasFocus())
        return Field::Minute;
    return Field::None;
}

bool CustomTimePicker::eventFilter(QObject *watched, QEvent *e)
{
    // Wheels move on a tap of their own; here only the focus counts, and a
    // tap keeps the typed digits.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, e);
}

void CustomTimePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPickerBand(p, rect(), 42, 14, 12, currentTheme());
}

// True means the key is used up; false leaves it to be handled further. The field is read once,
// before a case below can move the focus.
bool CustomTimePicker::onKey(QKeyEvent *e)
{
    const Field field = focusedField();
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        switchFocusedField();
        return true;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (_onConfirm)
            _onConfirm();
        return true;
    case Qt::Key_Tab:
        // On the hour, Tab goes to the minute. Elsewhere it only drops the typed digits and
        // returns false, so the focus can leave the picker.
        if (field == Field::Hour) {
            focusField(Field::Minute);
            clearDigits();
            return true;
        }
        clearDigits();
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_Up:
    case Qt::Key_Minus:
        // Up lowers the value: with the hour focused, 10:30 becomes 09:30.
        switchUpDown(true);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
    case Qt::Key_Plus:
        switchUpDown(false);
        return true;
    case Qt::Key_Escape:
        // Esc belongs to the sheet around the picker.
        return false;
    default:
        break;
    }
    const int digit = digitOfKey(e);
    if (digit >= 0) {
        if (field == Field::Hour) {
            // The hour holds two digits at most. With two held, a further 7 moves the focus to the
            // minute and becomes its first digit; the lists are emptied in between, so the minute
            // does not go on from older digits.
            if (_hourDigits.size() < 2) {
                inputHour(digit);
            } else {
                focusField(Field::Minute);
                clearDigits();
                inputMinute(digit);
            }
        } else if (field == Field::Minute) {
            // No field follows the minute, so a third digit starts the minute afresh.
            if (_minuteDigits.size() >= 2)
                _minuteDigits.clear();
            inputMinute(digit);
        }
        return true;
    }
    // Other keys stop here: the sheet's handlers never see them.
    return true;
}

void CustomTimePicker::focusField(Field field)
{
    if (field == Field::Hour)
        _hour->setFocus(Qt::OtherFocusReason);
    else if (field == Field::Minute)
        _minute->setFocus(Qt::OtherFocusReason);
    update();
}

void CustomTimePicker::clearDigits()
{
    _hourDigits.clear();
    _minuteDigits.clear();
}

void CustomTimePicker::switchFocusedField()
{
    const Field field = focusedField();
    if (field == Field::None)
        return;
    focusField(field == Field::Hour ? Field::Minute : Field::Hour);
    clearDigits();
}

// The digit list is both input and record: checkInput works from the digits typed so far, and
// onKey() goes by the size of the list to decide when the hour is full.
void CustomTimePicker::inputHour(int digit)
{
    const int hour = TimeInputRules::checkInput(_hourDigits, digit, 24);
    _hour->moveTo(hour);
}

void CustomTimePicker::inputMinute(int digit)
{
    const int minute = TimeInputRules::checkInput(_minuteDigits, digit, 60);
    _minute->moveTo(minute);
}

void CustomTimePicker::switchUpDown(bool up)
{
    const Field field = focusedField();
    if (field == Field::None)
        return;
    const int delta = up ? -1 : 1;
    const QDate d = _date.date();
    const QTime t = _date.time();
    // Calendar arithmetic: the day before 00:30 is reached, whatever the
    // daylight-saving shift of that night.
    _date = field == Field::Hour ? localDateTime(d.year(), d.month(), d.day(), t.hour() + delta, t.minute())
                                 : localDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute() + delta);
    NumberWheel *wheel = field == Field::Hour ? _hour : _minute;
    // The target is read back from the new _date instead of being added up on the wheel. At 23:30
    // with the hour focused, a step down asks for hour 24, _date becomes 00:30 of the next day and
    // the target is 0, which the wheel has.
    const int target = field == Field::Hour ? _date.time().hour() : _date.time().minute();
    // A move lets the wheel's callback report the value. A wheel already on the target has nothing
    // to move, so the new _date is reported directly.
    if (wheel->value() != target) {
        wheel->moveTo(target);
    } else if (_onChanged) {
        _onChanged(_date);
    }
}

// _date takes both parts before a wheel moves. Going from 09:10 to 14:45, a report from the hour
// wheel then already carries minute 45 and not the old 10.
void CustomTimePicker::setTime(int hour, int minute)
{
    _date = localDateTime(_date.date().year(), _date.date().month(), _date.date().day(), hour, minute);
    _hour->moveTo(hour);
    _minute->moveTo(minute);
}

// Runs on each change of the hidden text, so input is applied as it arrives and needs no Enter.
void CustomTimePicker::checkHiddenInputValue(const QString &text)
{
    const auto hm = TimeInputRules::parseHiddenInput(text);
    setTime(hm.hour, hm.minute);
}
