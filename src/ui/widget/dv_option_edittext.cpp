/*
 * Builds an editable form row: title and optional subtitle, a right-aligned line edit, an optional
 * clear button and tips below. The text belongs to a TextEditingController, which the field
 * mirrors. Typing goes through onUserEdit, where the formatters run before the result reaches the
 * controller. The controller's changed signal updates the field and _last, the value the next edit
 * is compared with; text a caller sets on the controller arrives that way too, without passing the
 * formatters in this class.
 */
#include "ui/widget/dv_option_edittext.h"

#include "ui/base/textformatter/length_limiting_text_input_formatter.h"
#include "ui/base/textformatter/visible_trailing_space_formatter.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/input_clear_button.h"
#include "utils/money/dv_money_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
InputFormatter wrap(std::shared_ptr<TextInputFormatter> f)
{
    // The lambda shares ownership of the formatter, so it lives as long as any copy of the
    // function, and copies work on the same formatter object.
    return [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); };
}
} // namespace

OptionEditItem::OptionEditItem(const QString &title, OptionEditItemOptions options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    // A controller made here is a child of the row and dies with it. One passed in is not
    // reparented, so its lifetime stays with the caller.
    if (!_o.controller)
        _o.controller = new TextEditingController(QString(), this);
    // Money rules alone for money; otherwise the limit, then the formatter
    // that keeps trailing spaces visible.
    if (_o.isMoney) {
        for (auto &f : DVMoneyFormatter::getInputFormatterForMoney())
            _formatters.push_back(wrap(std::move(f)));
    } else {
        // A maxLength of zero or less means no limit. It has no effect on money fields, which take
        // the other branch.
        if (_o.maxLength > 0)
            _formatters.push_back(wrap(std::make_shared<LengthLimitingTextInputFormatter>(_o.maxLength)));
        _formatters.push_back(wrap(std::make_shared<VisibleTrailingSpaceFormatter>()));
    }

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    // The same sides as the option rows it stands among, so titles and
    // values line up down a form.
    column->setContentsMargins(
        OptionRowStyles::kOptionItemPadding.left(), 0, OptionRowStyles::kOptionItemPadding.right(), 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const TextStyle titleStyle = _o.titleStyle.value_or(textStyleOf(TextRole::BodyMedium));
    // A caller's own colour is theirs; otherwise the theme's, read on change.
    ThemeColor titleColor = _o.titleStyle && titleStyle.color.isValid() ? fixedColor(titleStyle.color)
                                                                        : textRoleColor(TextRole::BodyMedium);
    QLabel *titleLabel = themedLabel(title, titleStyle, titleColor, this);
    if (_o.subTitle.isEmpty()) {
        row->addWidget(titleLabel);
    } else {
        auto *block = new QVBoxLayout();
        block->setSpacing(0);
        block->addWidget(titleLabel);
        block->addWidget(themedLabel(
            _o.subTitle, textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall), this));
        row->addLayout(block);
    }

    _field = new QLineEdit(this);
    if (!_o.semanticsIdentifier.isEmpty())
        _field->setObjectName(_o.semanticsIdentifier);
    _field->setAccessibleName(title);
    _field->setFrame(false);
    _field->setAttribute(Qt::WA_MacShowFocusRect, false);
    _field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The column has no vertical margins, so these 12 above and below the text give the row its
    // height.
    _field->setTextMargins(0, 12, 0, 12);
    _field->setFont(textStyleOf(TextRole::BodyMedium).font());
    _field->setPlaceholderText(_o.hint);
    _field->setEnabled(_o.enabled);
    // The transparent base lets the decoration from paintEvent show through. The text role is
    // picked from `enabled` once, so enabling the field later would not change its colour.
    bindThemePalette(_field,
        { { QPalette::Base, fixedColor(Qt::transparent) },
            { QPalette::Text, roleColor(_o.enabled ? ColorRole::Secondary : ColorRole::Disabled) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    // An explicit keyboard type wins, even for money. The number hint speaks to input methods and
    // does not filter the text; that is the formatters' work.
    const KeyboardType keyboard
        = _o.keyboardType.value_or(_o.isMoney ? KeyboardType::number : KeyboardType::text);
    if (keyboard == KeyboardType::number)
        _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _field->setText(_o.controller->text());
    // Must match the text just set, since the first edit is formatted against it. The initial text
    // itself is taken unformatted.
    _last = TextEditValue::withCaretAtEnd(_field->text());
    row->addWidget(_field, 1);
    if (_o.showClear) {
        // The button's identifier derives from the field's: "amount" gives "amount_clear", and an
        // empty one stays empty.
        _clear = new InputClearButton(_o.controller, _o.onClear,
            _o.semanticsIdentifier.isEmpty() ? QString() : _o.semanticsIdentifier + QStringLiteral("_clear"),
            this);
        row->addWidget(_clear);
    }
    column->addLayout(row);
    if (!_o.tips.isEmpty()) {
        _tips = themedLabel(_o.tips, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), this);
        _tips->setWordWrap(true);
        _tips->setContentsMargins(0, 0, 0, 8);
        column->addWidget(_tips);
    }

    // textEdited fires for user edits but not for setText, so writes from the controller do not
    // loop back through the formatters.
    connect(_field, &QLineEdit::textEdited, this, &OptionEditItem::onUserEdit);
    connect(_field, &QLineEdit::returnPressed, this, [this] {
        if (_o.onSubmitted)
            _o.onSubmitted(_field->text());
    });
    connect(_o.controller, &TextEditingController::changed, this, [this](const QString &text) {
        // Compared first because QLineEdit::setText moves the cursor to the end and clears the
        // undo history, even for equal text.
        if (_field->text() != text)
            _field->setText(text);
        _last = TextEditValue::withCaretAtEnd(text);
    });
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void OptionEditItem::onUserEdit(const QString &proposed)
{
    // The line edit already holds the keystroke when this runs, so `proposed` is the whole new
    // text and _last the record of what stood before.
    const TextEditValue result = applyFormattersToEdit(_field, _formatters, _last, proposed);
    _last = result;
    if (_o.controller)
        _o.controller->setText(result.text);
}

void OptionEditItem::requestFocus()
{
    // Does nothing on a disabled field. The mouse reason matters: focus with a Tab reason would
    // make QLineEdit select its whole text.
    if (_field->isEnabled() && _field->focusPolicy() != Qt::NoFocus)
        _field->setFocus(Qt::MouseFocusReason);
}

void OptionEditItem::mousePressEvent(QMouseEvent *e)
{
    // Makes the row's free area and labels a target for the field. Accepting the press keeps it
    // from travelling on to the parent widget.
    requestFocus();
    e->accept();
}

void OptionEditItem::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // showEvent comes again whenever the row is hidden and reshown; the flag limits autofocus to
    // the first time, so later shows do not pull the focus away from another widget.
    if (_o.autofocus && !_focusedOnce) {
        _focusedOnce = true;
        requestFocus();
    }
}

void OptionEditItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintRowDecoration(p, rect(), _o.decoration.value_or(RowDecoration {}), currentTheme());
}
