/*
 * Wraps a line edit in a rounded box and passes each user edit through a chain of formatters
 * before anyone hears of it. Typed text goes from the edit through the formatters to the
 * controller, then to the counter and onChanged. Text set on the controller travels the other way,
 * with neither formatters nor onChanged involved. Both paths refresh _last, which the next edit is
 * compared with.
 */
#include "ui/v2/components/input_v2.h"

#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "utils/grapheme_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <algorithm>

InputFormatter lengthLimitingFormatter(int maxLength)
{
    // A negative limit lets everything through. With a limit of 5, typing into "abcde" returns the
    // old value, while pasting "defg" after "abc" gives "abcde" with the caret at the end.
    return [maxLength](const TextEditValue &oldValue, const TextEditValue &newValue) {
        if (maxLength < 0 || graphemeLength(newValue.text) <= maxLength)
            return newValue;
        if (graphemeLength(oldValue.text) == maxLength)
            return oldValue;
        return TextEditValue::withCaretAtEnd(graphemePrefix(newValue.text, maxLength));
    };
}

namespace {
// Qt hides the placeholder of a centred field while it has focus; a dialog's
// centred field has focus from the start, so its hint would never show.
class CentredHintLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QLineEdit::paintEvent(e);
        // The base class has already drawn the hint in the other cases, so painting it there too
        // would double it.
        if (!text().isEmpty() || placeholderText().isEmpty() || !hasFocus()
            || !(alignment() & Qt::AlignHCenter))
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.setFont(font());
        const QRect r = contentsRect().marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
        p.drawText(
            r, int(alignment()), fontMetrics().elidedText(placeholderText(), Qt::ElideRight, r.width()));
    }
};
} // namespace

TextEditValue applyFormatters(
    const std::vector<InputFormatter> &formatters, const TextEditValue &oldValue, TextEditValue newValue)
{
    // Each formatter sees the same old value; just the proposed one moves along the chain.
    for (const auto &f : formatters)
        newValue = f(oldValue, newValue);
    return newValue;
}

TextEditValue applyFormattersToEdit(QLineEdit *field, const std::vector<InputFormatter> &formatters,
    const TextEditValue &last, const QString &proposed, bool quiet)
{
    // Read before setText, which moves the caret to the end.
    const int caret = field->cursorPosition();
    const TextEditValue result = applyFormatters(formatters, last, { proposed, caret, caret });
    // An accepted edit leaves the field alone, since setText would also drop the undo history and
    // the selection.
    if (result.text != proposed) {
        // A null blocker holds nothing, so textChanged still goes out when not quiet.
        const QSignalBlocker block(quiet ? field : nullptr);
        field->setText(result.text);
        field->setCursorPosition(std::clamp(result.selectionExtent, 0, int(result.text.size())));
    }
    return result;
}

QString lengthCounterText(const QString &text, int maxLength)
{
    return QStringLiteral("%1/%2").arg(text.trimmed().size()).arg(maxLength);
}

DVInputV2::DVInputV2(DVInputV2Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    // The fallback is a child of this widget and dies with it; a controller passed in is merely
    // watched through a QPointer.
    if (!_o.controller)
        _o.controller = new TextEditingController(QString(), this);
    // The length rule runs first, so the caller's formatters receive text already cut to the
    // limit.
    if (_o.maxLength)
        _formatters.push_back(lengthLimitingFormatter(*_o.maxLength));
    for (const auto &f : _o.inputFormatters)
        _formatters.push_back(f);

    const AppTheme &theme = currentTheme();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    if (_o.prefix) {
        _o.prefix->setParent(this);
        row->addWidget(_o.prefix);
    }
    _edit = new CentredHintLineEdit(this);
    _edit->setObjectName(QStringLiteral("dv_input_v2_field"));
    _edit->setFrame(false);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont f = TextStyle { 16, 400, {} }.font();
    _edit->setFont(f);
    bindThemePalette(_edit,
        { { QPalette::Base, fixedColor(Qt::transparent) }, { QPalette::Text, roleColor(ColorRole::MainText) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    _edit->setAlignment(_o.textAlign);
    if (_o.placeholder)
        _edit->setPlaceholderText(*_o.placeholder);
    if (_o.keyboardType == KeyboardType::number)
        _edit->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(_edit, 1);
    if (_o.maxLength && _o.showCounter) {
        _counter = new QLabel(this);
        _counter->setObjectName(QStringLiteral("dv_input_v2_counter"));
        TextStyle cs { 13, 400, theme.color(ColorRole::Hint) };
        _counter->setFont(cs.font());
        bindThemePalette(_counter, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
        _counter->setContentsMargins(0, 0, 6, 0);
        row->addWidget(_counter);
    }
    // Giving focus to the outer widget lands in the inner edit.
    setFocusProxy(_edit);

    // The initial text skips the formatters. _last has to match it, as it is the old value of the
    // first edit.
    _edit->setText(_o.controller->text());
    _last = TextEditValue::withCaretAtEnd(_edit->text());
    updateCounter();
    connect(_edit, &QLineEdit::textEdited, this, &DVInputV2::onUserEdit);
    connect(_o.controller, &TextEditingController::changed, this, &DVInputV2::syncFromController);
    connect(_edit, &QLineEdit::returnPressed, this, [this] {
        if (_o.onSubmitted)
            _o.onSubmitted(_edit->text());
    });
}

void DVInputV2::onUserEdit(const QString &proposed)
{
    const TextEditValue result = applyFormattersToEdit(_edit, _formatters, _last, proposed);
    // Compared before _last is overwritten: an edit the formatters undo, such as typing into a
    // full field, is not reported.
    const bool changed = result.text != _last.text;
    _last = result;
    // This re-enters syncFromController through the changed signal. The field already holds the
    // same text by then, so the caret stays where the edit put it.
    if (_o.controller)
        _o.controller->setText(result.text);
    updateCounter();
    if (changed && _o.onChanged)
        _o.onChanged(result.text);
}

void DVInputV2::syncFromController(const QString &text)
{
    if (_edit->text() != text) {
        const QSignalBlocker block(_edit);
        _edit->setText(text);
    }
    _last = TextEditValue::withCaretAtEnd(text);
    updateCounter();
}

void DVInputV2::updateCounter()
{
    // The counter exists only when maxLength is set, which is why the dereference below needs no
    // check of its own. _shownLength starts at -1, so even an empty field gets its first "0/12".
    if (!_counter)
        return;
    const int length = int(_edit->text().trimmed().size());
    // Only a changed count is shown again.
    if (length == _shownLength)
        return;
    _shownLength = length;
    _counter->setText(lengthCounterText(_edit->text(), *_o.maxLength));
}

QString DVInputV2::counterText() const
{
    return _counter ? _counter->text() : QString();
}

void DVInputV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, _o.bgColor.value_or(currentTheme().color(ColorRole::InputFieldBgV2)));
}

void DVInputV2::showEvent(QShowEvent *)
{
    // Focus is taken on the first show alone; hiding and showing the field again leaves the focus
    // where it is.
    if (_o.autofocus && !_focused) {
        _focused = true;
        _edit->setFocus(Qt::OtherFocusReason);
    }
}

void DVInputV2::mousePressEvent(QMouseEvent *e)
{
    // A tap on the padding still puts the caret in the field.
    _edit->setFocus(Qt::MouseFocusReason);
    e->accept();
}
