/*
 * Lays out the amount keypad and connects it to a CalculatePanelState, which holds the text and
 * decides what each key does. Taps, a long press on Delete and physical keys all go to that state,
 * and textChanged then carries the resulting text to listeners. The key index is the shared
 * language: it selects the grid cell, label, identifier, spoken text and font size.
 */
#include "ui/billentry/calculate_panel.h"

#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "utils/money/dv_money_formatter.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>
#include <QTimer>

namespace {

// One key: a rounded card with its label; Save is filled.
class KeypadKey : public DVTappable {
public:
    KeypadKey(int index, QWidget *parent)
        : DVTappable(parent)
        , _index(index)
    {
        // Tapping a key leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        const bool save = _index == CalculatePanelState::KeySave;
        QColor bg = save ? theme.color(ColorRole::Secondary) : theme.color(ColorRole::Card);
        if (isDown())
            bg = bg.darker(115);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setFont(CalculatePanel::keyFont(font(), _index, text(), width()));
        p.setPen(save ? theme.color(ColorRole::OnSecondary) : theme.color(ColorRole::MainText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
    }

private:
    int _index;
};

} // namespace

CalculatePanel::CalculatePanel(
    CalculatePanelState::Callbacks callbacks, bool recordMoreEnabled, double initValue, QWidget *parent)
    : QWidget(parent)
{
    // Every accepted edit also repaints what shows the text.
    auto changed = callbacks.onValueChanged;
    // The caller's callback is copied into changed before being replaced, and runs ahead of the
    // signal; it may be empty. The wrapping has to happen before callbacks is moved into the state
    // below.
    callbacks.onValueChanged = [this, changed](double v, const QString &t) {
        if (changed)
            changed(v, t);
        emit textChanged(t);
    };
    _state = std::make_unique<CalculatePanelState>(std::move(callbacks), recordMoreEnabled, initValue);
    auto *grid = new QGridLayout(this);
    const int m = getButtonMargin();
    grid->setContentsMargins(m, m / 2, m, m);
    grid->setSpacing(m / 2 + 2);
    for (int i = 0; i < CalculatePanelState::kKeyCount; ++i) {
        auto *k = new KeypadKey(i, this);
        k->setText(labelOf(i));
        k->setSemantics(identifierOf(i), spokenLabelOf(i));
        k->setOnTap([this, i] {
            _state->onCellCallback(i);
            // Emitted after every tap, even if the state left the text as it was, so listeners
            // must cope with receiving the same text again.
            emit textChanged(_state->text());
        });
        if (i == CalculatePanelState::KeyDelete) {
            // Holding Delete clears the whole text.
            auto *hold = new QTimer(k);
            hold->setSingleShot(true);
            // Pressing starts the timer and releasing stops it: letting go after 400 ms clears
            // nothing, while at 600 ms the text is cleared with the key still down.
            hold->setInterval(600);
            connect(k, &QAbstractButton::pressed, hold, qOverload<>(&QTimer::start));
            connect(k, &QAbstractButton::released, hold, &QTimer::stop);
            connect(hold, &QTimer::timeout, this, [this] {
                _state->clear();
                emit textChanged(_state->text());
            });
        }
        // Four keys to a row: index 7 lands in row 1, column 3. Keys are appended in index order,
        // which lets _keys be looked up by key index.
        grid->addWidget(k, i / 4, i % 4);
        _keys << k;
    }
    _keys[CalculatePanelState::KeyAgain]->setEnabled(recordMoreEnabled);
}

CalculatePanel::~CalculatePanel() = default;

void CalculatePanel::setText(const QString &text)
{
    _state->setText(text);
    emit textChanged(text);
}

// Listeners hear only about keys the state took; for the others, false tells the caller that the
// key is still free to use.
bool CalculatePanel::handleKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const bool taken = _state->onKeyboardInput(qtKey, modifiers, text, true);
    if (taken)
        emit textChanged(_state->text());
    return taken;
}

DVTappable *CalculatePanel::key(int index) const
{
    // An index out of range gives null, where operator[] would be invalid.
    return _keys.value(index);
}

QString CalculatePanel::identifierOf(int index)
{
    // digitOf is negative for keys that are not digits; those go on to the switch, where Save is
    // the default case.
    const int d = CalculatePanelState::digitOf(index);
    if (d >= 0)
        return QStringLiteral("amount_key_%1").arg(d);
    switch (index) {
    case CalculatePanelState::KeyDelete:
        return QStringLiteral("amount_key_delete");
    case CalculatePanelState::KeyMinus:
        return QStringLiteral("amount_key_subtract");
    case CalculatePanelState::KeyPlus:
        return QStringLiteral("amount_key_add");
    case CalculatePanelState::KeyAgain:
        return QStringLiteral("amount_key_record_more");
    case CalculatePanelState::KeyPoint:
        return QStringLiteral("amount_key_dot");
    default:
        return QStringLiteral("transaction_save_button");
    }
}

QString CalculatePanel::labelOf(int index)
{
    const int d = CalculatePanelState::digitOf(index);
    if (d >= 0)
        return QString::number(d);
    switch (index) {
    case CalculatePanelState::KeyDelete:
        return QStringLiteral("\u232b");
    case CalculatePanelState::KeyMinus:
        return QStringLiteral("-");
    case CalculatePanelState::KeyPlus:
        return QStringLiteral("+");
    case CalculatePanelState::KeyAgain:
        return S::record_another();
    case CalculatePanelState::KeyPoint:
        return DVMoneyFormatter::decimalSeparator().value_or(QStringLiteral("."));
    default:
        return S::common_save();
    }
}

QFont CalculatePanel::keyFont(const QFont &base, int index, const QString &label, int keyWidth)
{
    // Digits start at 15 points and other labels at 12, then shrink by 0.5 until the label fits. A
    // key 60 wide leaves 52 for its text. The loop stops at 7 points even if the label is still
    // too wide, at most ten steps from 12, and the key's painting can then wrap it at word breaks.
    // The width is passed in at each paint, so the size follows a resized panel.
    QFont f = base;
    qreal size = CalculatePanelState::digitOf(index) >= 0 ? 15 : 12;
    f.setPointSizeF(size);
    // Room either side so the label does not touch the rounded corners.
    const int room = keyWidth - 8;
    while (size > 7 && QFontMetrics(f).horizontalAdvance(label) > room) {
        size -= 0.5;
        f.setPointSizeF(size);
    }
    return f;
}

QString CalculatePanel::spokenLabelOf(int index)
{
    switch (index) {
    case CalculatePanelState::KeyDelete:
        return S::common_delete();
    case CalculatePanelState::KeyMinus:
        return S::a11_calculate_substract();
    case CalculatePanelState::KeyPlus:
        return S::a11_calculate_add();
    case CalculatePanelState::KeyAgain:
        return S::a11y_record_another();
    case CalculatePanelState::KeyPoint:
        return S::a11_calculate_decimal_separator();
    // Digits and Save are read out as they are labelled.
    default:
        return labelOf(index);
    }
}
