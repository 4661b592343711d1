/*
 * Turns key taps and physical key presses into edits of one amount text, and evaluates that text
 * as money. A physical key is first mapped to a key index, then takes the same path as a tap
 * through onCellCallback, which picks the handler for a digit, point, operator, delete or save. An
 * editing key that is taken ends in changed(), which evaluates the text and reports amount and
 * text to the page. The save keys skip that step: they hand the evaluated amount to onSave and put
 * the text back to "0" once the page has started the save.
 */
#include "core/bill/calculate_panel_state.h"

#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "generated/l10n/s.h"
#include "utils/money/dv_money_formatter.h"

#include <QStringList>

namespace {
constexpr int kMaxIntegerDigits = 10;
constexpr int kMaxDecimals = 2;
const QChar kIdeographicFullStop(0x3002);

QString sep()
{
    return DVMoneyFormatter::decimalSeparator().value_or(QStringLiteral("."));
}

double parse(const QString &text)
{
    return DVMoneyFormatter::string2Double(text);
}

bool hasOperator(const QString &text)
{
    // A sign alone is no expression; "5+" is the shortest text that counts, with its second number
    // still empty.
    return text.size() >= 2 && (text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-')));
}

QChar operatorOf(const QString &text)
{
    return text.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('+');
}
} // namespace

// An initial amount of 0 or less leaves _text at its default "0".
CalculatePanelState::CalculatePanelState(Callbacks callbacks, bool recordMoreEnabled, double initValue)
    : _cb(std::move(callbacks))
    , _recordMoreEnabled(recordMoreEnabled)
{
    // Same form as every other text of the keypad: locale separator, whole
    // amounts without decimals.
    if (initValue > 0)
        _text = DVMoneyFormatter::format(initValue, true, false);
}

double CalculatePanelState::calculateValue(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return 0;
    const QString &t = *text;
    const bool plus = t.contains(QLatin1Char('+'));
    double value = 0;
    if (!plus && !t.contains(QLatin1Char('-'))) {
        value = parse(t);
    } else {
        // A pending operator with nothing after it counts for nothing, so "5+" gives 5. With both
        // numbers, "1.5+2" gives 3.5, while "3-5" gives -2, which the last line raises to 0.
        const QStringList parts = t.split(plus ? QLatin1Char('+') : QLatin1Char('-'));
        if (parts.size() < 2 || parts[1].isEmpty())
            value = parse(parts[0]);
        else
            value = plus ? Decimal::add(parse(parts[0]), parse(parts[1]))
                         : Decimal::sub(parse(parts[0]), parse(parts[1]));
    }
    return value < 0 ? 0 : value;
}

int CalculatePanelState::digitOf(int index)
{
    if (index == Key0)
        return 0;
    // The fourth column (3, 7, 11, 15) holds no digits, and KeyAgain and KeyPoint lie above Key9,
    // so they give -1 as well.
    if (index < 0 || index > Key9 || index % 4 == 3)
        return -1;
    // Takes out the one non-digit key of each full row before this one: index 5 is 5 - 1 + 1 = 5,
    // index 10 is 10 - 2 + 1 = 9.
    return index - index / 4 + 1;
}

bool CalculatePanelState::onCellCallback(int index)
{
    // The page can set the empty-amount hint as the text. It has to become "0" before any handler
    // runs, since they all expect a number or an expression.
    if (_text == DVMoneyFormatter::getEmptyMoneyHint())
        _text = QStringLiteral("0");
    bool taken = true;
    switch (index) {
    case KeyDelete:
        taken = onDelete();
        break;
    case KeyMinus:
        onOperator(QLatin1Char('-'));
        break;
    case KeyPlus:
        onOperator(QLatin1Char('+'));
        break;
    case KeyPoint:
        taken = onPoint();
        break;
    case KeyAgain:
        // Both save keys return here, so the reset to "0" after a save does not reach
        // onValueChanged.
        return onSaveKey(true);
    case KeySave:
        return onSaveKey(false);
    default: {
        const int d = digitOf(index);
        if (d < 0)
            return false;
        taken = onDigit(d);
    }
    }
    if (taken)
        changed();
    return taken;
}

void CalculatePanelState::clear()
{
    // Reports 0 directly, even if the text was "0" already.
    _text = QStringLiteral("0");
    if (_cb.onValueChanged)
        _cb.onValueChanged(0, _text);
}

bool CalculatePanelState::refuse(const QString &message)
{
    // The false result lets a handler write "return refuse(...)"; onCellCallback then skips
    // changed(), and the text stays as it was.
    if (_cb.toast)
        _cb.toast(message);
    return false;
}

void CalculatePanelState::changed()
{
    if (_cb.onValueChanged)
        _cb.onValueChanged(calculateValue(_text), _text);
}

bool CalculatePanelState::onDigit(int d)
{
    const QString s = sep();
    const QString digit = QString::number(d);
    // With an operator present the digit goes to the second number; the first one is carried over
    // untouched.
    if (hasOperator(_text)) {
        const QChar op = operatorOf(_text);
        const qsizetype at = _text.indexOf(op);
        const QString first = _text.left(at);
        QString second = _text.mid(at + 1);
        if (second.isEmpty()) {
            second = digit;
        } else if (second.contains(s)) {
            const QStringList parts = second.split(s);
            if (parts[0].size() > kMaxIntegerDigits)
                return refuse(S::bill_money_too_large());
            if (parts.value(1).size() >= kMaxDecimals)
                return refuse(S::calculator_two_long_digital());
            second += digit;
        } else {
            if (second.size() > kMaxIntegerDigits)
                return refuse(S::bill_money_too_large());
            second += digit;
        }
        // Each number keeps its own limits, and a sum may not pass the
        // largest amount either.
        const QString next = first + op + second;
        // The new text is checked before it is stored, so a refused digit leaves the old
        // expression in place.
        if (calculateValue(next) > DVMoneyFormatter::kMaxAmount)
            return refuse(S::bill_money_too_large());
        _text = next;
        return true;
    }
    if (_text.contains(s)) {
        const QStringList parts = _text.split(s);
        if (parts[0].size() >= kMaxIntegerDigits)
            return refuse(S::bill_money_too_large());
        if (parts.value(1).size() >= kMaxDecimals)
            return refuse(S::calculator_two_long_digital());
        _text = parts[0] + s + parts.value(1) + digit;
        return true;
    }
    if (_text.size() >= kMaxIntegerDigits)
        return refuse(S::bill_money_too_large());
    // A leading "0" is replaced, not extended: "0" then 5 gives "5", while "12" then 3 gives 12 *
    // 10 + 3 = "123". The length check above keeps the result within ten digits, well inside a
    // qlonglong. A 0 typed on "0" still counts as taken.
    if (_text == QStringLiteral("0"))
        _text = d == 0 ? _text : digit;
    else
        _text = QString::number(_text.toLongLong() * 10 + d);
    return true;
}

bool CalculatePanelState::onPoint()
{
    const QString s = sep();
    if (hasOperator(_text)) {
        const QChar op = operatorOf(_text);
        const qsizetype at = _text.indexOf(op);
        const QString second = _text.mid(at + 1);
        if (second.contains(s))
            return false;
        // A point right after the operator gets a zero in front: "5+" becomes "5+0.", and "5+3"
        // becomes "5+3." (with "." as separator). A second point in the same number is turned down
        // without a toast.
        _text = _text.left(at + 1) + (second.isEmpty() ? QStringLiteral("0") + s : second + s);
        return true;
    }
    if (_text.contains(s))
        return false;
    _text += s;
    return true;
}

bool CalculatePanelState::onDelete()
{
    if (_text == QStringLiteral("0"))
        return false;
    const QString s = sep();
    if (_text.contains(s)) {
        const QStringList parts = _text.split(s);
        const QString &decimals = parts[1];
        // Decimals that are all zeros go in one press together with the separator: "12.00" becomes
        // "12", and "1+2.0" becomes "1+2". Otherwise one character is removed, so "12.50" becomes
        // "12.5".
        const bool allZero = !decimals.isEmpty()
            && std::all_of(decimals.begin(), decimals.end(), [](QChar ch) { return ch == QLatin1Char('0'); });
        if (parts.size() >= 2 && allZero) {
            _text = parts[0];
            return true;
        }
    }
    _text.chop(1);
    if (_text.isEmpty())
        _text = QStringLiteral("0");
    return true;
}

void CalculatePanelState::onOperator(QChar op)
{
    // An operator still waiting for its second number is swapped: "8+" then minus gives "8-".
    if (_text.endsWith(QLatin1Char('+')) || _text.endsWith(QLatin1Char('-'))) {
        _text[_text.size() - 1] = op;
        return;
    }
    // A complete expression is worked out first, so the text never holds two operators: "5+3" then
    // minus gives "8-". A result of 0 takes no operator and becomes plain "0".
    const double value = calculateValue(_text);
    _text = value > 0 ? DVMoneyFormatter::format(value, true, false) + op : QStringLiteral("0");
}

bool CalculatePanelState::onSaveKey(bool recordMore)
{
    if (recordMore) {
        if (!_recordMoreEnabled)
            return false;
        // A second "again" within kAgainGuardMs of the last accepted one is ignored, so a double
        // tap does not save twice. The time is stored before the range check and the save, so a
        // refused attempt starts the wait too.
        const qint64 now = nowMs();
        if (_lastAgainMs && now - *_lastAgainMs < kAgainGuardMs)
            return false;
        _lastAgainMs = now;
    }
    // The page may have put in a text of its own.
    const double value = calculateValue(_text);
    if (!DVMoneyFormatter::isAmountInRange(value))
        return refuse(S::bill_money_too_large());
    // The text is reset only when the page reports that the save started; otherwise the amount
    // stays for another try.
    if (!_cb.onSave || !_cb.onSave(recordMore, value))
        return false;
    _text = QStringLiteral("0");
    return true;
}

std::optional<int> CalculatePanelState::keyIndexOf(
    int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9) {
        const int d = qtKey - Qt::Key_0;
        // The reverse of digitOf: one index is skipped after every three digits, so 5 gives 4 + 1
        // = 5 and 9 gives 8 + 2 = 10.
        return (d - 1) + (d - 1) / 3;
    }
    switch (qtKey) {
    case Qt::Key_0:
        return Key0;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return KeyDelete;
    case Qt::Key_Minus:
        return KeyMinus;
    case Qt::Key_Plus:
        return KeyPlus;
    case Qt::Key_Equal:
        // "=" and "," count only from the numeric keypad, as plus and point; from the main keys
        // they map to nothing.
        if (keypad)
            return KeyPlus;
        break;
    case Qt::Key_Period:
        return KeyPoint;
    case Qt::Key_Comma:
        if (keypad)
            return KeyPoint;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeySave;
    default:
        break;
    }
    // An input method's ideographic full stop.
    if (qtKey == kIdeographicFullStop.unicode() || text == QString(kIdeographicFullStop))
        return KeyPoint;
    return std::nullopt;
}

bool CalculatePanelState::onKeyboardInput(
    int qtKey, Qt::KeyboardModifiers modifiers, const QString &text, bool down)
{
    // Releases are ignored, so one press is not entered twice. A key without an index also returns
    // false, which tells the caller it was not taken.
    if (!down)
        return false;
    const auto index = keyIndexOf(qtKey, modifiers, text);
    return index && onCellCallback(*index);
}
